#pragma once
// The one way the program replaces a file it writes (settings, design files, exports): the new
// content goes to a temporary file in the same folder, which is renamed over the target only
// when every byte was written, flushed to disk and closed without error. On any failure (folder
// missing, no permission, full disk) the temporary file is removed, the previous file is left
// as it was, and false is returned. Safe on any thread (each call has its own temporary file).
#include <cstddef>
#include <string>

// Replaces `path` with `bytes`. `mode` is the new file's permission bits: 0644 for documents,
// 0600 for the user's private settings.
bool replaceFileAtomically(const std::string& path, const std::string& bytes, unsigned mode = 0644);

// The same replacement for a file written piece by piece (an animation, frame after frame):
// open() creates the temporary file beside `path`, write() appends, commit() flushes, closes
// and renames it over `path`. Once a write has failed every later write and the commit fail;
// a writer destroyed or abandoned before its commit removes the temporary file, so the
// previous file stays in every case but a successful commit.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter() { abandon(); }
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False when the temporary file cannot be created (the folder is missing, say).
    bool open(const std::string& path, unsigned mode = 0644);
    bool write(const void* data, std::size_t size);
    bool commit();
    void abandon();

    bool isOpen() const { return fd_ >= 0; }
    bool failed() const { return failed_; }

private:
    std::string path_, temp_;
    int fd_ = -1;
    bool failed_ = false;
};
