/*
 * Holds keys and flags in two parallel vectors, where the same index means the same key. Each
 * lookup goes through Find, a linear search by category and name; a key's kind plays no part in
 * it.
 */
#include "Framework/Code/Common/Engine/DebugKeyRegistry.h"

namespace qrn {

int DebugKeyRegistry::Find(std::string_view category, std::string_view name) const
{
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i].category == category && keys_[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

void DebugKeyRegistry::Declare(const DebugCommandKey& key)
{
    if (Find(key.category, key.name) >= 0)
        return;
    // Both vectors must grow together, because the index from Find is used for either.
    keys_.push_back(key);
    flags_.push_back(false);
}

bool DebugKeyRegistry::IsDeclared(std::string_view category, std::string_view name) const
{
    return Find(category, name) >= 0;
}

bool DebugKeyRegistry::Trigger(std::string_view path)
{
    // Splits at the first slash only: "a/b/c" means category "a" and name "b/c", so a category
    // containing a slash cannot be reached from here.
    const size_t slash = path.find('/');
    if (slash == std::string_view::npos)
        return false;
    const int index = Find(path.substr(0, slash), path.substr(slash + 1));
    if (index < 0)
        return false;
    flags_[static_cast<size_t>(index)] = true;
    return true;
}

void DebugKeyRegistry::SetFlag(const DebugCommandKey& key, bool on)
{
    const int index = Find(key.category, key.name);
    if (index >= 0)
        flags_[static_cast<size_t>(index)] = on;
}

// One trigger yields true once, however often it was triggered before this read.
bool DebugKeyRegistry::TakeCommand(const DebugCommandKey& key)
{
    const int index = Find(key.category, key.name);
    if (index < 0 || !flags_[static_cast<size_t>(index)])
        return false;
    flags_[static_cast<size_t>(index)] = false;
    return true;
}

bool DebugKeyRegistry::IsOn(const DebugCommandKey& key) const
{
    const int index = Find(key.category, key.name);
    return index >= 0 && flags_[static_cast<size_t>(index)];
}

} // namespace qrn
