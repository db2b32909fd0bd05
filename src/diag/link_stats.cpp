/*
 * Tallies each request's first outcome by verdict kind. For correct replies only, it also files
 * the response time into a histogram of 0.1 ms bins and keeps an exact minimum and maximum. The
 * median is read back by walking the bins until the middle ranks are passed. Summary puts the
 * counts and times on one line.
 */
#include "diag/link_stats.h"

#include <algorithm>
#include <cstddef>

#include "diag/millis.h"

namespace {

// 10 s: far beyond any reply that started within the no-reply deadline.
constexpr std::int64_t kLastBinTenths = 100'000;

}  // namespace

void LinkStats::CountReply(const Verdict& verdict, std::int64_t responseTenthsOfMs) {
  switch (verdict.kind) {
    case VerdictKind::kCorrect:
      ++valid_;
      break;
    case VerdictKind::kException:
      ++exceptions_;
      return;
    case VerdictKind::kCrcError:
      ++crcErrors_;
      return;
    // Any kind not listed counts as other-bad, and, like exceptions and CRC errors, records no
    // time.
    default:
      ++otherBad_;
      return;
  }
  // Negative times clamp to 0, and times past 10 s share the last bin: 123456 tenths lands in bin
  // 100000.
  const std::int64_t tenths = std::max<std::int64_t>(responseTenthsOfMs, 0);
  const auto bin = static_cast<std::size_t>(std::min(tenths, kLastBinTenths));
  if (histogram_.size() <= bin) histogram_.resize(bin + 1, 0);
  ++histogram_[bin];
  // The first timed reply sets both extremes; otherwise the zero initial minimum would stick.
  minTenths_ = timed_ == 0 ? tenths : std::min(minTenths_, tenths);
  maxTenths_ = timed_ == 0 ? tenths : std::max(maxTenths_, tenths);
  ++timed_;
}

std::optional<double> LinkStats::MinMs() const {
  if (timed_ == 0) return std::nullopt;
  return static_cast<double>(minTenths_) / 10.0;
}

std::optional<double> LinkStats::MaxMs() const {
  if (timed_ == 0) return std::nullopt;
  return static_cast<double>(maxTenths_) / 10.0;
}

std::optional<double> LinkStats::MedianMs() const {
  const std::optional<std::int64_t> hundredths = MedianHundredths();
  if (!hundredths) return std::nullopt;
  return static_cast<double>(*hundredths) / 100.0;
}

std::optional<std::int64_t> LinkStats::MedianHundredths() const {
  if (timed_ == 0) return std::nullopt;
  // Ranks (0-based) of the middle value, or of the two middle values.
  const std::uint64_t upper = timed_ / 2;
  // Example: 4 times give ranks 1 and 2; 3 times give rank 1 for both.
  const std::uint64_t lower = timed_ % 2 == 0 ? upper - 1 : upper;
  std::optional<std::int64_t> lowerValue;
  std::uint64_t seen = 0;
  for (std::size_t bin = 0; bin < histogram_.size(); ++bin) {
    seen += histogram_[bin];
    if (!lowerValue && seen > lower) lowerValue = static_cast<std::int64_t>(bin);
    // Bins are tenths, so the sum of two bins times 5 is their mean in hundredths: bins 90 and 91
    // give 905, shown as 9.05 ms.
    if (seen > upper) return (*lowerValue + static_cast<std::int64_t>(bin)) * 5;
  }
  return std::nullopt;  // unreachable: the bins hold timed_ values
}

std::string LinkStats::Summary() const {
  std::string text = "请求 " + std::to_string(requests_) + "，正确 " + std::to_string(valid_) +
                     "，异常响应 " + std::to_string(exceptions_) + "，CRC错误 " +
                     std::to_string(crcErrors_) + "，其他错误 " + std::to_string(otherBad_) +
                     "，无应答 " + std::to_string(noReply_) + "；响应时间 ";
  const std::optional<std::int64_t> median = MedianHundredths();
  // No correct reply yet means there are no times to show.
  if (!median) return text + "无";
  return text + "最小 " + FormatTenthsOfMs(minTenths_) + " ms，中位 " +
         FormatHundredthsOfMs(*median) + " ms，最大 " + FormatTenthsOfMs(maxTenths_) + " ms";
}
