#pragma once
// No exception leaves Mediabridge: each place that stops one writes this line.

namespace mediabridge {

// Writes one error line for the exception being handled, in the library's own log
// and under the tamso.mediabridge category: where it was stopped (`scope`::`operation`,
// or `operation` alone when it is already qualified), `label` and `detail`, then the
// exception's text when it has one. Call it only from inside a catch handler.
void LogStoppedException(const char *scope, const char *operation, const char *label = " stopped an exception",
                         const char *detail = nullptr) noexcept;

} // namespace mediabridge
