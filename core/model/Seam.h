#pragma once
// Seams: how a lower library calls up into a higher one that it must not link.
//
// Every upward call has one form. The lower library declares a small abstract interface and,
// next to it, the implementation that the interface names as its `Default`: what the library
// does while nothing above it exists (in its own tests, the tools, the benchmarks). Most defaults
// do nothing; a few do the plain thing (TextureBindingSeam binds the texture directly,
// DesignWriteSettingsSeam takes the design's own values, RenderPanelErrorSeam prints the error).
// A higher library implements the interface; the program installs it:
//
//     seam<MastPanelSeam>().mode()              // never null: the installed one, else the default
//     setSeam<MastPanelSeam>(&mastView->link)   // null puts the default back
//     seamInstalled<MastPanelSeam>()            // whether something above has been installed
//
// Who may install: only the program's start-up (app/AppSeams.cpp, `installSeams` and
// `removeSeams`) and the tests' `SeamScope` (tests/support/SeamScope.h). Every seam is
// installed and used on the UI thread, before and after the threads that could call it run.
//
// The seams, in the order the program installs them, with where each is declared and what
// answers it: app/AppSeams.h. Each interface's own comment says who implements and who calls it.

#include "core/model/UiThread.h"

namespace seam_detail {

// The installed implementation of Interface, null for none. One slot per interface for the
// whole program (an inline function's local static is shared by every library).
template <class Interface> Interface*& installedSlot()
{
    static Interface* installed = nullptr;
    return installed;
}

template <class Interface> Interface& defaultImplementation()
{
    static typename Interface::Default none;
    return none;
}

} // namespace seam_detail

// The implementation of Interface: the installed one, else its do-nothing default.
template <class Interface> Interface& seam()
{
    Interface* installed = seam_detail::installedSlot<Interface>();
    return installed ? *installed : seam_detail::defaultImplementation<Interface>();
}

// Installs the implementation of Interface; null puts the default back. The caller keeps the
// implementation alive until it is removed.
template <class Interface> void setSeam(Interface* implementation)
{
    ASSERT_UI_THREAD();
    seam_detail::installedSlot<Interface>() = implementation;
}

// Whether an implementation is installed (some callers behave differently with none, such as
// the cut calculators without an index wheel).
template <class Interface> bool seamInstalled() { return seam_detail::installedSlot<Interface>() != nullptr; }
