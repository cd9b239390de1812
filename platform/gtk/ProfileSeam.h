#pragma once
// A seam of the Linux settings writer for tests only: a function that runs when a
// write's temporary file is complete, just before it is renamed over the file,
// while the writer holds the settings folder's lock, so that a test can stop a
// writer there (kill it, or have another write wait for it).
namespace platform::profile {

// nullptr (the default) runs nothing.
void SetBeforeRename(void (*hook)());

}  // namespace platform::profile
