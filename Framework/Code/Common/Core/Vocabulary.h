#pragma once
// Keyword vocabularies of data files. A vocabulary is an enum class whose words are declared once,
// beside their numbers: the one list gives the enumerators, the table that parses the words, the
// word that names a value in messages, and the number a save stores (ToNumber).
//
//   #define QRN_DIRECTION_MODE_WORDS(X) X(Rotate, 0, "rotate") X(FlipX, 1, "flip_x")
//   QRN_VOCABULARY(DirectionMode, int32_t, QRN_DIRECTION_MODE_WORDS)
//
// A null word marks a value that data never spells. Several entries may share a number; the first
// one names it. QRN_FLAGS declares a set of bits the same way and adds the bit operators. Both are
// used at namespace scope.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace qrn {

template <class E>
struct VocabularyWord
{
    const char* Word;
    E Value;
};

// The number a value stands for in files and saves.
template <class E>
requires std::is_enum_v<E>
constexpr std::underlying_type_t<E> ToNumber(E value)
{
    return static_cast<std::underlying_type_t<E>>(value);
}

template <class E>
concept Vocabulary = std::is_enum_v<E> && requires(E value)
{
    VocabularyWords(value);
};

template <class E>
concept FlagVocabulary = Vocabulary<E> && requires(E value)
{
    IsFlagSet(value);
};

// The value of a whole, case-sensitive word; none for any other text.
template <Vocabulary E>
constexpr std::optional<E> FindWord(std::string_view text)
{
    for (const VocabularyWord<E>& word : VocabularyWords(E{})) {
        if (word.Word != nullptr && text == word.Word)
            return word.Value;
    }
    return std::nullopt;
}

template <Vocabulary E>
constexpr E ParseWord(std::string_view text, E otherwise = E{})
{
    return FindWord<E>(text).value_or(otherwise);
}

// The first word of the value; "" when it has none.
template <Vocabulary E>
constexpr const char* WordOf(E value)
{
    for (const VocabularyWord<E>& word : VocabularyWords(E{})) {
        if (word.Word != nullptr && word.Value == value)
            return word.Word;
    }
    return "";
}

// Whether an entry declares the value, with a word or without; a saved number that none declares
// is corrupt.
template <Vocabulary E>
constexpr bool IsDeclared(E value)
{
    for (const VocabularyWord<E>& word : VocabularyWords(E{})) {
        if (word.Value == value)
            return true;
    }
    return false;
}

template <FlagVocabulary E>
constexpr bool HasAny(E flags, E bits)
{
    return (ToNumber(flags) & ToNumber(bits)) != 0;
}

// Words separated by any of the separators, each compared whole; with trim, the spaces and tabs
// around a word are dropped first. The values of known words are ORed, except words with bits
// outside `allowed`, which add nothing in a list.
template <FlagVocabulary E>
constexpr E ParseFlagWords(std::string_view text, std::string_view separators = ";|", bool trim = true,
                           E allowed = static_cast<E>(~std::underlying_type_t<E>{}))
{
    std::underlying_type_t<E> flags{};
    for (;;) {
        const std::size_t end = text.find_first_of(separators);
        std::string_view piece = text.substr(0, end);
        if (trim) {
            while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t'))
                piece.remove_prefix(1);
            while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t'))
                piece.remove_suffix(1);
        }
        if (const std::optional<E> word = FindWord<E>(piece)) {
            if ((ToNumber(*word) & ~ToNumber(allowed)) == 0)
                flags = static_cast<std::underlying_type_t<E>>(flags | ToNumber(*word));
        }
        if (end == std::string_view::npos)
            return static_cast<E>(flags);
        text.remove_prefix(end + 1);
    }
}

} // namespace qrn

#define QRN_VOCABULARY_ENUMERATOR(name, number, word) name = number,
#define QRN_VOCABULARY_WORD(name, number, word) {word, name},

#define QRN_VOCABULARY(Enum, Underlying, WORDS)                                                                        \
    enum class Enum : Underlying                                                                                       \
    {                                                                                                                  \
        WORDS(QRN_VOCABULARY_ENUMERATOR)                                                                               \
    };                                                                                                                 \
    inline constexpr auto k##Enum##Words = [] {                                                                        \
        using enum Enum;                                                                                               \
        return std::to_array<::qrn::VocabularyWord<Enum>>({WORDS(QRN_VOCABULARY_WORD)});                               \
    }();                                                                                                               \
    constexpr std::span<const ::qrn::VocabularyWord<Enum>> VocabularyWords(Enum)                                       \
    {                                                                                                                  \
        return k##Enum##Words;                                                                                         \
    }

#define QRN_FLAGS(Enum, Underlying, WORDS)                                                                             \
    QRN_VOCABULARY(Enum, Underlying, WORDS)                                                                            \
    constexpr bool IsFlagSet(Enum)                                                                                     \
    {                                                                                                                  \
        return true;                                                                                                   \
    }                                                                                                                  \
    constexpr Enum operator|(Enum a, Enum b)                                                                           \
    {                                                                                                                  \
        return static_cast<Enum>(static_cast<Underlying>(::qrn::ToNumber(a) | ::qrn::ToNumber(b)));                    \
    }                                                                                                                  \
    constexpr Enum operator&(Enum a, Enum b)                                                                           \
    {                                                                                                                  \
        return static_cast<Enum>(static_cast<Underlying>(::qrn::ToNumber(a) & ::qrn::ToNumber(b)));                    \
    }                                                                                                                  \
    constexpr Enum operator~(Enum a)                                                                                   \
    {                                                                                                                  \
        return static_cast<Enum>(static_cast<Underlying>(~::qrn::ToNumber(a)));                                        \
    }                                                                                                                  \
    constexpr Enum& operator|=(Enum& a, Enum b)                                                                        \
    {                                                                                                                  \
        return a = a | b;                                                                                              \
    }                                                                                                                  \
    constexpr Enum& operator&=(Enum& a, Enum b)                                                                        \
    {                                                                                                                  \
        return a = a & b;                                                                                              \
    }
