/*
 * Builds small trees of menu items and compares the lines DumpUiTree returns for them, character
 * by character. A line starts with "ui" and the path, then gives the type name, the rectangle on
 * screen, and a flag, text or value where the item has one. The string passed beside the root is
 * the first part of the path, so the roots here need no name. Children are added before the dump
 * is taken, and later changes show up in the next dump.
 */
#include "Framework/Code/Common/UI/UiDump.h"
#include "Framework/Code/Common/UI/Bar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Framework/Code/Common/UI/Panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qrn {
namespace ui_dump_test {

// Reports focus by itself, so no input or navigation has to run first. It also shows that the type
// column follows the object's real class, without its namespaces.
class FocusedItem : public MenuItem
{
public:
    using MenuItem::MenuItem;
    bool IsFocused() const override { return true; }
};

// Returns the pointer it was given, typed as the base class. Labels and bars are named by hand
// instead, because the tests still need their own methods.
std::shared_ptr<MenuItem> Named(std::shared_ptr<MenuItem> item, const std::string& name)
{
    item->name = name;
    return item;
}

TEST(UiDumpTest, OneLinePerVisibleItemWithPathTypeRectangleAndFlags)
{
    auto root = std::make_shared<MenuItem>(fpRect(0.0f, 0.0f, 1920.0f, 1080.0f));
    auto row = Named(std::make_shared<MenuItem>(fpRect(100.0f, 50.0f, 400.0f, 80.5f)), "row");
    auto first = Named(std::make_shared<FocusedItem>(fpRect(10.0f, 5.0f, 120.0f, 70.0f)), "first");
    auto second = Named(std::make_shared<MenuItem>(fpRect(140.0f, 5.0f, 120.0f, 70.0f)), "second");
    // Its rectangle starts at 100 + 140 = 240 and 50 + 5 = 55 on screen.
    second->disabled = true;
    auto gone = Named(std::make_shared<MenuItem>(fpRect(0.0f, 0.0f, 1.0f, 1.0f)), "gone");
    gone->hidden = true;
    // The child is not hidden itself, yet it has no expected line: a hidden item takes its subtree
    // with it.
    gone->AddChild(Named(std::make_shared<MenuItem>(fpRect(0.0f, 0.0f, 1.0f, 1.0f)), "under_gone"));
    auto clipped = Named(std::make_shared<MenuItem>(fpRect(0.0f, 0.0f, 1.0f, 1.0f)), "clipped");
    // Culled items are left out just as hidden ones are.
    clipped->culled = true;
    auto panel = Named(std::make_shared<Panel>(fpRect(-4.0f, 600.0f, 8.0f, 8.0f)), "panel_x");
    MenuComponents components(nullptr, nullptr, nullptr, nullptr, "", "");
    auto label = std::make_shared<Label>(&components, nullptr, MenuItemDescription(), SpriteRef());
    label->name = "label_status";
    label->SetText("activated button_a");
    label->SetRectUnanchored(fpRect(0.0f, 700.0f, 300.0f, 40.0f));
    // Neither text nor rectangle is set, and the label is still listed, with zeros and an empty
    // text.
    auto empty = std::make_shared<Label>(&components, nullptr, MenuItemDescription(), SpriteRef());
    empty->name = "label_empty";
    // Lines follow the order of adding, parents ahead of their children.
    row->AddChild(first);
    row->AddChild(second);
    row->AddChild(gone);
    root->AddChild(row);
    root->AddChild(clipped);
    root->AddChild(panel);
    root->AddChild(label);
    root->AddChild(empty);

    // Children sit relative to their parent's screen rectangle: first is at (110, 55).
    EXPECT_EQ(DumpUiTree(*root, "menu"), (std::vector<std::string>{
                                             "ui menu MenuItem 0 0 1920 1080",
                                             "ui menu/row MenuItem 100 50 400 80.5",
                                             "ui menu/row/first FocusedItem 110 55 120 70 focused",
                                             "ui menu/row/second MenuItem 240 55 120 70 disabled",
                                             "ui menu/panel_x Panel -4 600 8 8",
                                             "ui menu/label_status Label 0 700 300 40 text=\"activated button_a\"",
                                             "ui menu/label_empty Label 0 0 0 0 text=\"\"",
                                         }));
}

TEST(UiDumpTest, ABarShowsTheValueItHolds)
{
    auto root = std::make_shared<MenuItem>(fpRect(0.0f, 0.0f, 1920.0f, 1080.0f));
    auto bar = std::make_shared<Bar>(nullptr, nullptr, MenuItemDescription(), SpriteRef());
    bar->name = "bar_progress";
    bar->SetRectUnanchored(fpRect(160.0f, 480.0f, 880.0f, 40.0f));
    root->AddChild(bar);
    // The bar is the root's last child, so its line is the last one. Before SetValue is called it
    // holds 1.
    EXPECT_EQ(DumpUiTree(*root, "menu").back(), "ui menu/bar_progress Bar 160 480 880 40 value=1");
    bar->SetValue(0.25f);
    EXPECT_EQ(DumpUiTree(*root, "menu").back(), "ui menu/bar_progress Bar 160 480 880 40 value=0.25");
    bar->SetValue(0.0f);
    EXPECT_EQ(DumpUiTree(*root, "menu").back(), "ui menu/bar_progress Bar 160 480 880 40 value=0");
}

TEST(UiDumpTest, AHiddenRootGivesNoLines)
{
    MenuItem root(fpRect(0.0f, 0.0f, 10.0f, 10.0f));
    root.hidden = true;
    EXPECT_TRUE(DumpUiTree(root, "menu").empty());
}

} // namespace ui_dump_test
} // namespace qrn
