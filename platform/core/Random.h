// The injectable random source, injected the same way as the clock.
//
// The process starts with SystemRandom; tests replace it with a SeededRandom
// (repeatable sequence) or a ScriptedRandom (exact values, in order).
// Random(n) and RandomFloat() always read the current source.
#pragma once
#pragma GCC visibility push(default)  // the platform's public API: exported
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <string>

namespace core {

class RandomSource {
public:
  virtual ~RandomSource() = default;
  // An integer in [0, range). A range of 0 or less raises EConvertError.
  virtual int64_t NextInt(int64_t range) = 0;
  // A double in [0, 1).
  virtual double NextFloat() = 0;
  // `count` bytes; the default takes them from NextInt(256).
  virtual std::string NextBytes(size_t count);
};

// Seeded from the system at start; NextBytes reads the system's
// cryptographic generator, so tokens and nonces are unpredictable.
class SystemRandom : public RandomSource {
public:
  SystemRandom();
  int64_t NextInt(int64_t range) override;
  double NextFloat() override;
  std::string NextBytes(size_t count) override;
private:
  std::mutex mutex_;
  std::mt19937_64 engine_;
};

// The same sequence for the same seed, on every platform.
class SeededRandom : public RandomSource {
public:
  explicit SeededRandom(uint64_t seed) : engine_(seed) {}
  int64_t NextInt(int64_t range) override;
  double NextFloat() override;
private:
  std::mt19937_64 engine_;
};

// Hands out the values given, in order. NextInt raises core::Exception when
// the next value is not below the range or no value is left; NextFloat takes
// from its own queue under the same rule.
class ScriptedRandom : public RandomSource {
public:
  ScriptedRandom() = default;
  explicit ScriptedRandom(std::initializer_list<int64_t> ints) : ints_(ints) {}
  void PushInt(int64_t v) { ints_.push_back(v); }
  void PushFloat(double v) { floats_.push_back(v); }
  int64_t NextInt(int64_t range) override;
  double NextFloat() override;
  size_t Remaining() const { return ints_.size() + floats_.size(); }
private:
  std::deque<int64_t> ints_;
  std::deque<double> floats_;
};

// Replaces the process source; nullptr restores a SystemRandom.
void SetRandomSource(std::shared_ptr<RandomSource> source);
std::shared_ptr<RandomSource> CurrentRandomSource();
// The original's Random(range) and Random.
int64_t Random(int64_t range);
double RandomFloat();

}  // namespace core
#pragma GCC visibility pop
