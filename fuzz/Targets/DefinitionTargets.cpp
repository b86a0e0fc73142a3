// Definition documents through the definition loader. Every failure of the
// loader is an AssertReleaseError naming the file, so that is the one
// normal error; the steps the program runs over a loaded table (animation
// machines, the item registry, the achievement states) run too.
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Scramble.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "Game/Persistence/Achievements.h"
#include "fuzz/Targets/FuzzEnvironment.h"

namespace qrn::fuzz {

namespace {

const char kScrambledFile[] = "Definitions/achievements.dat";

// Sets a global table aside for one input and puts it back afterwards.
// Other tables and the registries point at its definitions, so those are
// never changed: the input reads into an empty table, or into copies.
class TableSnapshot
{
public:
    enum Start
    {
        Empty,
        Copies
    };

    TableSnapshot(DefinitionTableBase& table, Start start)
        : table_(table), definitions_(table.Definitions), index_(table.Index), abstract_(table.AbstractDefinitions)
    {
        if (start == Empty) {
            table.Clear();
            return;
        }
        // Overrides change the definition they name in place.
        for (std::shared_ptr<DefinitionBase>& definition : table.Definitions)
            definition = table.Create(definition.get());
    }
    ~TableSnapshot()
    {
        table_.Definitions = std::move(definitions_);
        table_.Index = std::move(index_);
        table_.AbstractDefinitions = std::move(abstract_);
    }
    TableSnapshot(const TableSnapshot&) = delete;
    TableSnapshot& operator=(const TableSnapshot&) = delete;

private:
    DefinitionTableBase& table_;
    std::vector<std::shared_ptr<DefinitionBase>> definitions_;
    decltype(DefinitionTableBase::Index) index_;
    decltype(DefinitionTableBase::AbstractDefinitions) abstract_;
};

// What the program builds from a table once it is loaded.
enum class Builder
{
    None,
    Animations,
    Items,
    Achievements
};

Builder BuilderOf(std::string_view className)
{
    if (className == "AnimationDefinition")
        return Builder::Animations;
    for (const char* item :
         {"LootDefinition", "WeaponDefinition", "UtilityDefinition", "TreasureDefinition", "HatDefinition"}) {
        if (className == item)
            return Builder::Items;
    }
    if (className == "AchievementDefinition" || className == "AchievementCounterDefinition")
        return Builder::Achievements;
    return Builder::None;
}

void Build(Builder builder)
{
    switch (builder) {
    case Builder::Animations: {
        const DefinitionTable<AnimationDefinition>& table = TableOf<AnimationDefinition>();
        std::vector<const StateMachineDefinition*> definitions;
        for (std::size_t i = 0; i < table.size(); ++i)
            definitions.push_back(&table.At(i));
        AnimationMachineTemplates templates(11);
        BuildAnimationMachines(definitions, templates);
        break;
    }
    case Builder::Items:
        BuildItemRegistry();
        break;
    case Builder::Achievements:
        Achievements::Init();
        break;
    case Builder::None:
        break;
    }
}

// After the sample tables are back.
void Rebuild(Builder builder)
{
    if (builder == Builder::Items)
        BuildItemRegistry();
    else if (builder == Builder::Achievements)
        FuzzEnvironment::Get().ResetAchievements();
}

// The document is plain XML for every line; the scrambled form has its own target.
std::string PlainFileName(const char* file)
{
    std::string name = file;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dat") == 0)
        name.replace(name.size() - 3, 3, "xml");
    return name;
}

} // namespace

std::span<const CatalogueEntry* const> DefinitionTargetLines()
{
    static const std::vector<const CatalogueEntry*> lines = [] {
        // The persistence layer binds its tables during set-up.
        FuzzEnvironment::Get();
        std::vector<const CatalogueEntry*> found;
        for (const CatalogueEntry& entry : DefinitionCatalogue()) {
            if (entry.table != nullptr)
                found.push_back(&entry);
        }
        return found;
    }();
    return lines;
}

FuzzOutcome FuzzDefinitions(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return FuzzOutcome::Refused;
    FuzzEnvironment::Get();
    const std::span<const CatalogueEntry* const> lines = DefinitionTargetLines();
    const CatalogueEntry& line = *lines[data[0] % lines.size()];
    const Builder builder = BuilderOf(line.className);
    DefinitionTableBase& table = line.table();
    FuzzOutcome outcome;
    {
        TableSnapshot snapshot(table, TableSnapshot::Copies);
        outcome = Refusing<AssertReleaseError>::Run([&] {
            DefinitionLoader::LoadFileBytes(&table, PlainFileName(line.file), ExactCopy(data + 1, size - 1), size - 1);
            Build(builder);
        });
    }
    Rebuild(builder);
    return outcome;
}

FuzzOutcome FuzzDat(const std::uint8_t* data, std::size_t size)
{
    FuzzEnvironment::Get();
    DefinitionTableBase& counters = TableOf<AchievementCounterDefinition>();
    DefinitionTableBase& achievements = TableOf<AchievementDefinition>();
    FuzzOutcome outcome;
    {
        // The base file: read into empty tables, as at start-up.
        TableSnapshot counterSnapshot(counters, TableSnapshot::Empty);
        TableSnapshot achievementSnapshot(achievements, TableSnapshot::Empty);
        outcome = Refusing<AssertReleaseError>::Run([&] {
            for (DefinitionTableBase* table : {&counters, &achievements}) {
                SharedBytes bytes = ExactCopy(data, size);
                ScrambleFileBytes(kScrambledFile, bytes.get(), size);
                DefinitionLoader::LoadFileBytes(table, kScrambledFile, std::move(bytes), size);
            }
            Achievements::Init();
        });
    }
    FuzzEnvironment::Get().ResetAchievements();
    return outcome;
}

} // namespace qrn::fuzz
