#pragma once
// The program's diagnostic log: one formatted line per call.
//
// Lines go to standard error unless the shell installs a sink of its own (for instance to also keep
// them in a log file). Any thread may call debugLog; the sink must then be thread-safe too.

// A receiver of finished log lines (the text without its newline).
using DebugLogSink = void (*)(const char* line);

// Formats one line printf-style and hands it to the current sink. A newline is added.
void debugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installs a sink (nullptr restores standard error) and returns the previous one.
DebugLogSink setDebugLogSink(DebugLogSink sink);
