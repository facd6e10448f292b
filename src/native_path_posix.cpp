/*
 * Hands paths through unchanged: shown text and key are both the native string, so a key converts
 * back exactly.
 */
#include "native_path.h"

std::filesystem::path spelledPath(const std::filesystem::path& path) { return path; }
std::string shownPath(const std::filesystem::path& path) { return path.native(); }
std::string pathKey(const std::filesystem::path& path) { return path.native(); }
std::filesystem::path pathFromKey(const std::string& key) { return key; }
