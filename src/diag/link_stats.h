// Counts of how requests fared, each request once, by the first thing that
// came back for it (a judged reply, or nothing in time).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diag/verdict.h"

class LinkStats {
 public:
  void CountRequest() { ++requests_; }
  // responseTenthsOfMs enters the response times only for a correct reply.
  void CountReply(const Verdict& verdict, std::int64_t responseTenthsOfMs);
  void CountNoReply() { ++noReply_; }
  void Clear() { *this = LinkStats{}; }

  std::uint64_t Requests() const { return requests_; }
  std::uint64_t Valid() const { return valid_; }
  std::uint64_t Exceptions() const { return exceptions_; }
  std::uint64_t CrcErrors() const { return crcErrors_; }
  std::uint64_t OtherBad() const { return otherBad_; }  // station, function, length, echo
  std::uint64_t NoReply() const { return noReply_; }

  // Response times of correct replies in milliseconds; nothing before the first.
  std::optional<double> MinMs() const;
  std::optional<double> MedianMs() const;  // the mean of the middle two for an even count
  std::optional<double> MaxMs() const;

  // "请求 12，正确 10，异常响应 1，CRC错误 0，其他错误 0，无应答 1；
  //  响应时间 最小 8.1 ms，中位 9.05 ms，最大 12.3 ms" (one line)
  std::string Summary() const;

 private:
  std::optional<std::int64_t> MedianHundredths() const;

  std::uint64_t requests_ = 0;
  std::uint64_t valid_ = 0;
  std::uint64_t exceptions_ = 0;
  std::uint64_t crcErrors_ = 0;
  std::uint64_t otherBad_ = 0;
  std::uint64_t noReply_ = 0;

  // Response times as a histogram of 0.1 ms bins, grown only as far as the
  // slowest reply, so memory stays bounded however long the panel runs. Times
  // beyond the last bin count as the last bin for the median; minimum and
  // maximum stay exact.
  std::vector<std::uint32_t> histogram_;
  std::uint64_t timed_ = 0;
  std::int64_t minTenths_ = 0;
  std::int64_t maxTenths_ = 0;
};
