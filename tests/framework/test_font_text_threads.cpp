// One font's kept widths and text pixels asked for by several threads at once, while the tables
// fill up and start again: each answer is the one a single thread gets.
#include <QFontMetrics>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "framework/font_text_cache.h"
#include "framework/gdi_objects.h"
#include "platform/event.h"

using framework::CFont;
using framework::FontTextCache;
using framework::TextPixels;

namespace {

bool SameRuns(const TextPixels& a, const TextPixels& b) {
  if (a.runs.size() != b.runs.size() || a.coverage != b.coverage) return false;
  for (size_t i = 0; i < a.runs.size(); ++i)
    if (a.runs[i].y != b.runs[i].y || a.runs[i].left != b.runs[i].left || a.runs[i].right != b.runs[i].right ||
        a.runs[i].firstCoverage != b.runs[i].firstCoverage)
      return false;
  return true;
}

}  // namespace

TEST(FontTextThreads, ThreadsAskingOneFontAtOnceGetWhatOneThreadGets) {
  CFont font;
  ASSERT_TRUE(font.CreateFont(14, 0, 0, 0, framework::FW_NORMAL, false, false, false, 0, 0, 0, 0, 0, "Liberation Sans"));
  std::vector<std::string> texts;
  for (int i = 0; i < 40; ++i) texts.push_back("Track " + std::to_string(i) + " \xE2\x80\x93 Title");
  // The answers of one thread, from a cache of its own.
  FontTextCache alone(font.QtFont(), font.Ascent(), font.CellHeight());
  std::vector<int> widths;
  std::vector<std::shared_ptr<const TextPixels>> pixels;
  for (const std::string& text : texts) {
    widths.push_back(alone.Width(text));
    alone.Pixels(text);
    pixels.push_back(alone.Pixels(text));
    ASSERT_NE(pixels.back(), nullptr) << text;
  }
  const std::string elided = alone.Elided(texts[0], 40);

  FontTextCache& shared = *font.Texts();
  platform::Event start(true, false);
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      start.Wait(platform::kInfinite);
      for (int round = 0; round < 30; ++round)
        for (size_t i = 0; i < texts.size(); ++i) {
          if (shared.Width(texts[i]) != widths[i]) ++wrong[t];
          if (auto kept = shared.Pixels(texts[i]); kept && !SameRuns(*kept, *pixels[i])) ++wrong[t];
          // Texts asked for once each fill the tables, so they start again while others read.
          shared.Pixels("filler " + std::to_string(t) + " " + std::to_string(round) + " " + std::to_string(i));
          if (i == 0 && shared.Elided(texts[0], 40) != elided) ++wrong[t];
        }
    });
  start.Set();
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}
