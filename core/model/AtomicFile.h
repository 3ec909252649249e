#pragma once
// The one way the program replaces a file it writes (settings, design files, exports): the new
// content goes to a temporary file in the same folder, which is renamed over the target only
// when every byte was written, flushed to disk and closed without error. On any failure (folder
// missing, no permission, full disk) the temporary file is removed, the previous file is left
// as it was, and false is returned. Safe on any thread (each call has its own temporary file).
#include <string>

// Replaces `path` with `bytes`. `mode` is the new file's permission bits: 0644 for documents,
// 0600 for the user's private settings.
bool replaceFileAtomically(const std::string& path, const std::string& bytes, unsigned mode = 0644);
