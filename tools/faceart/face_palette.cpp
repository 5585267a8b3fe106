/*
 * Builds the shared palette and maps images onto it. BuildPalette counts each RGB colour across
 * all images, ignoring alpha. At most 256 distinct colours become the palette directly, in
 * ascending RGB order. Otherwise weighted boxes are split along their widest channel until 256
 * boxes exist, and each box's weighted mean becomes an entry. MapToPalette then finds each pixel's
 * nearest entry and caches the answer per distinct colour.
 */
#include "tools/faceart/face_palette.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "faceplate/gif_writer.h"

namespace faceart {

namespace {

struct Weighted {
  std::array<uint8_t, 3> rgb;
  double weight;
};

struct Box {
  std::vector<Weighted> colors;
  // Returns the channel with the widest spread and stores that spread in range. Ties keep the
  // lower channel, since only a strictly larger spread replaces it.
  int Channel(int& range) const {
    int best = 0;
    range = -1;
    for (int c = 0; c < 3; ++c) {
      int lo = 255, hi = 0;
      for (const Weighted& w : colors) lo = std::min<int>(lo, w.rgb[c]), hi = std::max<int>(hi, w.rgb[c]);
      if (hi - lo > range) range = hi - lo, best = c;
    }
    return best;
  }
};

std::array<uint8_t, 3> Mean(const Box& box) {
  double sum[3] = {0, 0, 0}, total = 0;
  for (const Weighted& w : box.colors) {
    for (int c = 0; c < 3; ++c) sum[c] += w.rgb[c] * w.weight;
    total += w.weight;
  }
  std::array<uint8_t, 3> mean{};
  // No division by zero occurs in use: every box a split produces holds at least one colour, and
  // each weight is at least 1.
  for (int c = 0; c < 3; ++c) mean[c] = static_cast<uint8_t>(std::lround(sum[c] / total));
  return mean;
}

uint32_t Key(const std::array<uint8_t, 3>& rgb) { return (rgb[0] << 16) | (rgb[1] << 8) | rgb[2]; }

}  // namespace

Palette BuildPalette(const std::vector<const QImage*>& images) {
  std::map<uint32_t, uint64_t> counts;  // ordered, so the cut never depends on hashing
  for (const QImage* image : images)
    for (int y = 0; y < image->height(); ++y)
      for (int x = 0; x < image->width(); ++x) ++counts[image->pixel(x, y) & 0xFFFFFF];

  Palette palette;
  if (counts.size() <= 256) {
    for (const auto& [key, count] : counts) palette.rgb.insert(palette.rgb.end(), {uint8_t(key >> 16), uint8_t(key >> 8), uint8_t(key)});
    return palette;
  }
  // Large flat areas must not crowd out the few pixels of edges and glyphs: a colour weighs
  // the logarithm of its pixel count.
  Box all;
  // A colour seen once weighs 1; one seen 1024 times weighs 11.
  for (const auto& [key, count] : counts)
    all.colors.push_back({{uint8_t(key >> 16), uint8_t(key >> 8), uint8_t(key)}, 1.0 + std::log2(double(count))});
  std::vector<Box> boxes{std::move(all)};
  // This branch has over 256 colours, so while there are fewer than 256 boxes one of them holds
  // two or more, and the loop ends at 256 boxes.
  while (boxes.size() < 256) {
    // Split the box whose widest channel spans most (weighted by its size).
    size_t pick = boxes.size();
    double pickScore = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].colors.size() < 2) continue;
      int range;
      boxes[i].Channel(range);
      double weight = 0;
      for (const Weighted& w : boxes[i].colors) weight += w.weight;
      // A box of two distinct colours spans at least 1 on some channel, so every splittable box
      // scores above 0 and can be picked.
      double score = range * std::sqrt(weight);
      if (score > pickScore) pickScore = score, pick = i;
    }
    if (pick == boxes.size()) break;
    Box& box = boxes[pick];
    int range;
    int channel = box.Channel(range);
    // stable_sort keeps colours with equal channel values in the map's ascending key order, so the
    // cut is the same on every run.
    std::stable_sort(box.colors.begin(), box.colors.end(),
                     [&](const Weighted& a, const Weighted& b) { return a.rgb[channel] < b.rgb[channel]; });
    double total = 0;
    for (const Weighted& w : box.colors) total += w.weight;
    double half = 0;
    // cut grows until the lower part holds half the weight, but stays within 1..size-1 so both
    // halves keep a colour. Weights 1,1,1,5 (total 8) run to the end and give cut 3; weights
    // 5,1,1,1 break at cut 1.
    size_t cut = 1;
    for (; cut < box.colors.size() - 1; ++cut) {
      half += box.colors[cut - 1].weight;
      if (half >= total / 2) break;
    }
    Box upper;
    upper.colors.assign(box.colors.begin() + static_cast<std::ptrdiff_t>(cut), box.colors.end());
    // The lower half stays at the box's index and the upper half is appended.
    box.colors.resize(cut);
    boxes.push_back(std::move(upper));
  }
  // Two boxes can round to the same mean, so keying by colour may leave fewer than 256 entries,
  // again in ascending RGB order.
  std::map<uint32_t, std::array<uint8_t, 3>> unique;
  for (const Box& box : boxes) {
    std::array<uint8_t, 3> mean = Mean(box);
    unique[Key(mean)] = mean;
  }
  for (const auto& [key, rgb] : unique) palette.rgb.insert(palette.rgb.end(), rgb.begin(), rgb.end());
  return palette;
}

std::vector<uint8_t> MapToPalette(const QImage& image, const Palette& palette) {
  std::unordered_map<uint32_t, uint8_t> nearest;
  std::vector<uint8_t> indices;
  indices.reserve(static_cast<size_t>(image.width()) * image.height());
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      uint32_t rgb = image.pixel(x, y) & 0xFFFFFF;
      auto found = nearest.find(rgb);
      // Each distinct colour is searched once; later pixels of that colour reuse the cached index.
      if (found == nearest.end()) {
        uint8_t index = app::NearestColorIndex(palette.rgb.data(), palette.Count(), int(rgb >> 16), int((rgb >> 8) & 0xFF),
                                               int(rgb & 0xFF));
        found = nearest.emplace(rgb, index).first;
      }
      indices.push_back(found->second);
    }
  }
  return indices;
}

}  // namespace faceart
