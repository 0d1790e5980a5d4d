/*
 * Checks that counts follow Add and Remove, that a shorter name inside a longer one is found, and
 * what UsedBesidesOne reports.
 */
#include "decompiler/tidy/name_use.h"

#include <gtest/gtest.h>

namespace {

TEST(NameUse, CountsEveryLineThatContainsAName)
{
    // Label0112 starts with four lines: both label lines, the GOTO and the last line.
    const LineList lines = {"LABEL Label0112", "LABEL Label01120", "GOTO Label01120", "Author: Label0112x"};
    NameUse use(lines);
    use.Remove(lines[0]);
    use.Remove(lines[3]);
    EXPECT_TRUE(use.Used("Label0112"));  // inside the longer name, twice
    use.Remove(lines[1]);
    EXPECT_TRUE(use.Used("Label0112"));
    use.Remove(lines[2]);
    EXPECT_FALSE(use.Used("Label0112"));
    EXPECT_FALSE(use.Used("Label01120"));
    use.Add(lines[2]);
    EXPECT_TRUE(use.Used("Label01120"));
    EXPECT_TRUE(use.Used(""));
    EXPECT_FALSE(use.Used("LabelNone"));
}

TEST(NameUse, TellsWhetherANameIsHeldBeyondOneLine)
{
    // Label0112 stands in its label line and the GOTO; Label0200 stands only in its own label
    // line.
    const LineList lines = {"LABEL Label0112", "GOTO Label0112", "LABEL Label0200"};
    NameUse use(lines);
    EXPECT_TRUE(use.UsedBesidesOne("Label0112"));
    EXPECT_FALSE(use.UsedBesidesOne("Label0200"));
    use.Remove(lines[1]);
    EXPECT_FALSE(use.UsedBesidesOne("Label0112"));
    EXPECT_TRUE(use.UsedBesidesOne(""));
}

} // namespace
