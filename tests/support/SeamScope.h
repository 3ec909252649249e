#pragma once
// The one way tests install seams (core/model/Seam.h): a scope that installs fakes (or the
// program's own implementations) and, when it ends, by a failed assertion or an exception as
// much as by a normal return, puts back exactly what was installed before, in reverse order.
//
//     testing_support::SeamScope seams;
//     seams.install<MastPanelSeam>(&fakePanel);
//     seams.install<IndexWheelSeam>(nullptr);   // this test runs without a wheel
#include <functional>
#include <vector>

#include "core/model/Seam.h"

namespace testing_support {

class SeamScope {
public:
    SeamScope() = default;
    SeamScope(const SeamScope&) = delete;
    SeamScope& operator=(const SeamScope&) = delete;
    ~SeamScope() { restore(); }

    // Installs `implementation` (null: the default) for Interface until the scope ends.
    template <class Interface> void install(Interface* implementation)
    {
        Interface* previous = seamInstalled<Interface>() ? &seam<Interface>() : nullptr;
        restores_.push_back([previous] { setSeam<Interface>(previous); });
        setSeam<Interface>(implementation);
    }

    // Puts back what was installed before this scope, newest first (the destructor does it too).
    void restore()
    {
        while (!restores_.empty()) {
            restores_.back()();
            restores_.pop_back();
        }
    }

private:
    std::vector<std::function<void()>> restores_;
};

} // namespace testing_support
