#pragma once
// The bone keys of a character's frames: which translation and which axes each bone takes. Packed
// layouts keep the file's two 16-bit indexes per key; whole-transform layouts give every key its own
// entries, so key k is simply (first translation + k, first matrix + k) and nothing is stored. The
// indexes handed out are 32-bit either way, so large files cannot wrap them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Containers/UninitializedAllocator.h"

namespace qrn {

struct BoneKey
{
    // Indexes into translations and matrices.
    std::uint32_t translation = 0;
    std::uint32_t matrix = 0;
};

class BoneKeyTable
{
public:
    // One key as a packed file holds it.
    struct PackedKey
    {
        std::uint16_t translation = 0;
        std::uint16_t matrix = 0;
    };
    // The keys from one index on (a frame's, bone by bone): a pointer into the packed keys, or the
    // entries of the first key when they are counted.
    struct Run
    {
        const PackedKey* packed = nullptr;
        std::uint32_t translation = 0;
        std::uint32_t matrix = 0;

        BoneKey operator[](std::size_t i) const
        {
            if (packed != nullptr)
                return {packed[i].translation, packed[i].matrix};
            return {static_cast<std::uint32_t>(translation + i), static_cast<std::uint32_t>(matrix + i)};
        }
    };

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    BoneKey operator[](std::size_t k) const { return From(k)[0]; }
    BoneKey front() const { return (*this)[0]; }
    BoneKey back() const { return (*this)[count_ - 1]; }
    Run From(std::size_t k) const
    {
        if (packed_)
            return {packedKeys_.data() + k, 0, 0};
        return {nullptr, static_cast<std::uint32_t>(firstTranslation_ + k),
                static_cast<std::uint32_t>(firstMatrix_ + k)};
    }
    // Whether the keys are the file's packed ones (else counted).
    bool IsPacked() const { return packed_; }

    void clear()
    {
        packedKeys_.clear();
        count_ = 0;
        packed_ = false;
        firstTranslation_ = 0;
        firstMatrix_ = 0;
    }
    // Counted keys: key 0 takes these entries, each next key the next ones. Only on an empty table.
    void StartCounted(std::size_t firstTranslation, std::size_t firstMatrix)
    {
        packed_ = false;
        firstTranslation_ = firstTranslation;
        firstMatrix_ = firstMatrix;
    }
    void AddCounted(std::size_t count) { count_ += count; }
    // Packed keys: room for count more, to be written in full through the returned pointer.
    void StartPacked(std::size_t expected)
    {
        packed_ = true;
        packedKeys_.reserve(expected);
    }
    PackedKey* AddPacked(std::size_t count)
    {
        packedKeys_.resize(count_ + count);
        PackedKey* at = packedKeys_.data() + count_;
        count_ += count;
        return at;
    }

private:
    std::vector<PackedKey, UninitializedAllocator<PackedKey>> packedKeys_;
    std::size_t count_ = 0;
    std::size_t firstTranslation_ = 0;
    std::size_t firstMatrix_ = 0;
    bool packed_ = false;
};

} // namespace qrn
