// Nothing of its own: the target it belongs to makes the precompiled headers
// that a test folder's executables reuse.
