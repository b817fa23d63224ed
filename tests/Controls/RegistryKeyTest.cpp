/*
 * Tests key normalisation. `ValidateKey` splits a key at backslashes, strips blanks around each
 * segment, drops empty segments and ends a non-empty result with one backslash. `TRegistryKey`
 * stores every key through that rule and falls back to its default key when the result is empty.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Controls/RegistryKey.h"

TEST(ValidateKey, SegmentsLoseTheirBlanksAndEmptyOnesVanish) {
  const struct {
    const char* In;
    const char* Out;
  } Cases[] = {
      {" Software \\ Firm\\\\ App ", "Software\\Firm\\App\\"},
      {"\\Software\\Calmora\\Glossdesk\\", "Software\\Calmora\\Glossdesk\\"},
      {"Software\\Calmora\\Glossdesk", "Software\\Calmora\\Glossdesk\\"},
      {"Soft ware \\ x y", "Soft ware\\x y\\"},
      // Only blanks go before a segment; any control character goes after one.
      {"\tTab\t\r\n\\", "\tTab\\"},
      {"  \\\\ \\ ", ""},
      {"", ""},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(ValidateKey(Case.In), Case.Out) << Case.In;
}

TEST(RegistryKey, TheKeyIsKeptNormalisedOrElseTheDefault) {
  // The component has no owner, so the deleter frees it through TComponentFree when the test ends.
  std::unique_ptr<TRegistryKey, ClassLib::TComponentFree> Key(new TRegistryKey(nullptr));
  EXPECT_EQ(Key->GetKey(), "Software\\Your Company\\Your Application\\");
  Key->SetKey(" Software \\Calmora\\\\Glossdesk");
  EXPECT_EQ(Key->GetKey(), "Software\\Calmora\\Glossdesk\\");
  // A key that normalises to nothing does not become empty; the default comes back instead.
  Key->SetKey(" \\ ");
  EXPECT_EQ(Key->GetKey(), "Software\\Your Company\\Your Application\\");
}
