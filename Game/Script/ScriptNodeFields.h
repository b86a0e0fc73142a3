#pragma once
// A game node's class block as a table of its fields, read and written by one set of helpers: the
// property a field is read from (none for ids that Bind sets), its default, and its place in the
// saved block, which is the block version followed by the fields in table order. Run state has no
// property; it goes back to its first value when the properties are read.
// Included by the node classes' sources only.
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <variant>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/FieldTable.h"
#include "Framework/Code/Common/Core/PropertyMap.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Script/ScriptNodeBlocks.h"
#include "Game/Script/ScriptNodeProperties.h"

namespace qrn {

template <class Node>
struct NodeField
{
    using Member =
        std::variant<ScriptTargetId Node::*, std::string Node::*, bool Node::*, float Node::*, std::int32_t Node::*>;
    // An enum stored as one byte, reached through these.
    struct EnumAccess
    {
        std::int32_t (*get)(const Node&);
        void (*set)(Node&, std::int32_t);
        // Null: every value loads.
        bool (*declared)(std::int32_t);
        const char* invalidText;
        // An easing read from its name; null for run state.
        void (*fromProperties)(Node&, const PropertyMap&);
    };

    Member member{};
    EnumAccess enumeration{};
    bool isEnum = false;
    // Null: not a property.
    const char* property = nullptr;
    // Run state: reset to the default when the properties are read.
    bool runState = false;
    bool flagDefault = false;
    float numberDefault = 0.0f;
    std::int32_t countDefault = 0;
};

// ---- Field makers, for the fields of Node and of its bases ----

template <class Node>
struct NodeFields
{
    using Field = NodeField<Node>;

    static Field Id(ScriptTargetId Node::*member) { return Plain(nullptr, member, false); }
    static Field Text(const char* property, std::string Node::*member) { return Plain(property, member, false); }
    static Field Flag(const char* property, bool Node::*member, bool fallback)
    {
        Field field = Plain(property, member, false);
        field.flagDefault = fallback;
        return field;
    }
    static Field Number(const char* property, float Node::*member, float fallback)
    {
        Field field = Plain(property, member, false);
        field.numberDefault = fallback;
        return field;
    }
    static Field Count(const char* property, std::int32_t Node::*member, std::int32_t fallback)
    {
        Field field = Plain(property, member, false);
        field.countDefault = fallback;
        return field;
    }
    static Field RunFlag(bool Node::*member) { return Plain(nullptr, member, true); }
    static Field RunNumber(float Node::*member, float initial)
    {
        Field field = Plain(nullptr, member, true);
        field.numberDefault = initial;
        return field;
    }
    static Field RunCount(std::int32_t Node::*member, std::int32_t initial)
    {
        Field field = Plain(nullptr, member, true);
        field.countDefault = initial;
        return field;
    }
    // A state machine's state: back to its first value (0) when the properties are read; a load of
    // an undeclared value fails with the text.
    template <auto Member>
    static Field State(const char* invalidText)
    {
        using Enum = field_detail::ValueOf<Member>;
        Field field;
        field.isEnum = true;
        field.runState = true;
        field.enumeration = {[](const Node& node) { return static_cast<std::int32_t>(ToNumber(node.*Member)); },
                             [](Node& node, std::int32_t value) { node.*Member = static_cast<Enum>(value); },
                             [](std::int32_t value) { return IsDeclared(static_cast<Enum>(value)); }, invalidText,
                             nullptr};
        return field;
    }
    // An easing named by a property; any stored value loads.
    template <auto Member, const char* Property, const char* Fallback>
    static Field Easing()
    {
        Field field;
        field.isEnum = true;
        field.property = Property;
        field.enumeration = {[](const Node& node) { return static_cast<std::int32_t>(ToNumber(node.*Member)); },
                             [](Node& node, std::int32_t value) { node.*Member = static_cast<EasingType>(value); },
                             nullptr, nullptr,
                             [](Node& node, const PropertyMap& properties) {
                                 node.*Member = ReadEasingProperty(properties, Property, Fallback);
                             }};
        return field;
    }

private:
    template <class Member>
    static Field Plain(const char* property, Member member, bool runState)
    {
        Field field;
        field.member = member;
        field.property = property;
        field.runState = runState;
        return field;
    }
};

template <class Node>
using NodeFieldList = std::type_identity_t<std::span<const NodeField<Node>>>;

// ---- The helpers ----

template <class Node>
void ReadFieldProperties(Node& node, const PropertyMap& properties, NodeFieldList<Node> fields)
{
    for (const NodeField<Node>& field : fields) {
        if (field.isEnum) {
            if (field.enumeration.fromProperties != nullptr)
                field.enumeration.fromProperties(node, properties);
            else if (field.runState)
                field.enumeration.set(node, 0);
            continue;
        }
        if (field.property == nullptr && !field.runState)
            continue;
        std::visit(
            [&](auto member) {
                using Value = std::remove_reference_t<decltype(node.*member)>;
                if constexpr (std::is_same_v<Value, std::string>)
                    node.*member = properties.GetString(field.property, "");
                else if constexpr (std::is_same_v<Value, bool>)
                    node.*member =
                        field.runState ? field.flagDefault : properties.GetBool(field.property, field.flagDefault);
                else if constexpr (std::is_same_v<Value, float>)
                    node.*member =
                        field.runState ? field.numberDefault : properties.GetFloat(field.property, field.numberDefault);
                else if constexpr (std::is_same_v<Value, std::int32_t>)
                    node.*member =
                        field.runState ? field.countDefault : properties.GetInt(field.property, field.countDefault);
            },
            field.member);
    }
}

template <class Node>
void WriteFields(OutputArchive& archive, const Node& node, NodeFieldList<Node> fields)
{
    WriteNodeBlockVersion(archive);
    for (const NodeField<Node>& field : fields) {
        if (field.isEnum) {
            WriteEnumByteValue(archive, field.enumeration.get(node));
            continue;
        }
        std::visit(
            [&](auto member) {
                using Value = std::remove_cvref_t<decltype(node.*member)>;
                if constexpr (std::is_same_v<Value, ScriptTargetId>)
                    WriteTargetId(archive, node.*member);
                else if constexpr (std::is_same_v<Value, std::string>)
                    archive.WriteString(node.*member);
                else if constexpr (std::is_same_v<Value, bool>)
                    archive.WriteBool(node.*member);
                else
                    archive.WriteRaw4(node.*member);
            },
            field.member);
    }
}

template <class Node>
void ReadFields(InputArchive& archive, Node& node, NodeFieldList<Node> fields)
{
    ReadNodeBlockVersion(archive);
    for (const NodeField<Node>& field : fields) {
        if (field.isEnum) {
            const std::int32_t value = ReadEnumByteValue(archive);
            if (field.enumeration.declared != nullptr)
                archive.Check(field.enumeration.declared(value), field.enumeration.invalidText);
            field.enumeration.set(node, value);
            continue;
        }
        std::visit(
            [&](auto member) {
                using Value = std::remove_reference_t<decltype(node.*member)>;
                if constexpr (std::is_same_v<Value, ScriptTargetId>)
                    node.*member = ReadTargetId(archive);
                else if constexpr (std::is_same_v<Value, std::string>)
                    node.*member = archive.ReadString();
                else if constexpr (std::is_same_v<Value, bool>)
                    node.*member = archive.ReadBool();
                else
                    archive.ReadRaw4(node.*member);
            },
            field.member);
    }
}

} // namespace qrn
