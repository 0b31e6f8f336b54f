/*
 * Pins the JSON form of the live messages by reading text or values and writing the result back.
 * The Told tests run over tables, one of texts that must read and one of texts that must not; the
 * Said test goes through its cases one by one. Comparing the written text exactly also fixes the
 * key order and the spacing.
 */
#include "desktop/cloud/live.h"

#include <gtest/gtest.h>

namespace plovern_lib::cloud {
namespace {

using plovern_core::json::Json;

TEST(LiveMessages, ToldReadsAndWritesBack) {
  // Each pair is the input and the exact text expected back. Several inputs shuffle their keys or
  // end in spaces, and the output must still come in the fixed order. The update case uses the
  // largest signed 64-bit number, which would be changed if it passed through a double.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"type":"opened","item":{"kind":"idea","id":"i1"},"keeper":true,"updates":[],"seq":-1})",
       R"({"type":"opened","item":{"kind":"idea","id":"i1"},"keeper":true,"updates":[],"seq":-1})"},
      {R"({"item":{"id":"p","kind":"org-strategy"},"data":"x","seq":9223372036854775807,"type":"update"})",
       R"({"type":"update","item":{"kind":"org-strategy","id":"p"},"data":"x","seq":9223372036854775807})"},
      {R"({"type":"awareness","item":{"kind":"lead","id":"l"},"data":""}  )",
       R"({"type":"awareness","item":{"kind":"lead","id":"l"},"data":""})"},
      {R"({"type":"keeper","item":{"kind":"proposal","id":"x"}})",
       R"({"type":"keeper","item":{"kind":"proposal","id":"x"}})"},
      {R"({"type":"presence","members":[{"email":"e","member":"m","item":{"kind":"skill","id":"s"}}]})",
       R"({"type":"presence","members":[{"member":"m","email":"e","item":{"kind":"skill","id":"s"}}]})"},
  };
  for (const auto& [in, out] : cases) {
    auto told = read_told(in);
    // The streamed part runs only when the assertion fails, so error() is not called on a result
    // that holds a value.
    ASSERT_TRUE(told) << in << ": " << told.error();
    EXPECT_EQ(write_told(*told), out);
  }
}

TEST(LiveMessages, ToldThatDoesNotRead) {
  // Each text breaks the format in one way: an extra, missing or repeated key, a wrong word or
  // type, a number out of range, text after the object, an array in place of an object, or nothing
  // at all.
  const std::vector<std::string> bad = {
      R"({"type":"keeper","item":{"kind":"idea","id":"i"},"at":5})",
      R"({"type":"keeper"})",
      R"({"type":"kept","item":{"kind":"idea","id":"i"}})",
      R"({"item":{"kind":"idea","id":"i"}})",
      R"({"type":"keeper","item":{"kind":"Idea","id":"i"}})",
      R"({"type":"keeper","item":{"kind":"idea","id":"i","x":1}})",
      R"({"type":"keeper","item":["idea","i"]})",
      R"({"type":"update","item":{"kind":"idea","id":"i"},"data":"x","seq":9223372036854775808})",
      R"({"type":"update","item":{"kind":"idea","id":"i"},"data":"x","seq":1.5})",
      R"({"type":"opened","item":{"kind":"idea","id":"i"},"keeper":"true","updates":[],"seq":1})",
      R"({"type":"opened","item":{"kind":"idea","id":"i"},"keeper":true,"updates":[1],"seq":1})",
      R"({"type":"keeper","item":{"kind":"idea","id":"i"}} x)",
      R"({"type":"keeper","type":"keeper","item":{"kind":"idea","id":"i"}})",
      R"({"type":"keeper","item":{"kind":"idea","id":"i"},"item":{"kind":"idea","id":"i"}})",
      R"(["keeper",{"kind":"idea","id":"i"}])",
      "",
  };
  for (const auto& text : bad) EXPECT_FALSE(read_told(text)) << text;
}

TEST(LiveMessages, Said) {
  auto close = read_said(Json{{"type", "close"}});
  ASSERT_TRUE(close);
  EXPECT_EQ(write_said(*close), R"({"type":"close"})");
  // The item is well formed, so only its presence beside "close" can cause the refusal.
  EXPECT_FALSE(read_said(Json{{"type", "close"}, {"item", {{"kind", "idea"}, {"id", "i"}}}}));
  // The keys come in reverse order here, to show that writing puts "type" first again.
  auto compact = read_said(Json::parse(R"({"upTo":-3,"data":"d","type":"compact"})"));
  ASSERT_TRUE(compact);
  EXPECT_EQ(write_said(*compact), R"({"type":"compact","data":"d","upTo":-3})");
  auto open = read_said(Json::parse(R"({"type":"open","item":{"kind":"member-strategy","id":"m"}})"));
  ASSERT_TRUE(open);
  EXPECT_EQ(write_said(*open), R"({"type":"open","item":{"kind":"member-strategy","id":"m"}})");
  // A known type word is not enough: without its data an update is refused.
  EXPECT_FALSE(read_said(Json::parse(R"({"type":"update"})")));
  // Even a message without fields has to be an object, so the bare word does not read.
  EXPECT_FALSE(read_said(Json::parse(R"("close")")));
}

}  // namespace
}  // namespace plovern_lib::cloud
