#pragma once

// Storing the written values into the settings file, all or nothing.
namespace settings {

// For tests: called during every rewrite after the new text is written and before the
// file is cut to its length, with the lock held. Nothing by default.
void SetRewriteHookForTests(void (*hook)());

}  // namespace settings
