#pragma once
// How the search and lookup windows end: found, stopped by the user, or given up.
namespace ModalResult {
constexpr int Cancel = 0; // stopped by the user
constexpr int OK = 1;     // found
constexpr int Abort = 3;  // not found
} // namespace ModalResult
