// Random sources and the process-wide current source.
#include "platform/core/Random.h"

#include <openssl/rand.h>

#include "platform/core/Exceptions.h"

namespace core {

namespace {

// Produces random integers, floats and bytes from interchangeable sources, and holds the one
// source the process shares. Random and RandomFloat fetch it through CurrentRandomSource, while
// SetRandomSource swaps it under the same mutex. The two engine-backed sources draw through
// Uniform and UnitFloat; ScriptedRandom plays back queued values after checking them.
void CheckRange(int64_t range) {
  if (range <= 0)
    throw EConvertError("Random: the range must be greater than 0 (" + std::to_string(range) + ")");
}

// Unbiased integer in [0, range) by rejection, independent of the standard
// library's distributions so that seeded sequences agree everywhere.
int64_t Uniform(std::mt19937_64& engine, int64_t range) {
  CheckRange(range);
  const uint64_t r = static_cast<uint64_t>(range);
  // The limit is a multiple of r, so each remainder is equally likely below it. For r = 10 it ends
  // in 610, and the six top values ending in 610 to 615 are drawn again.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % r;
  uint64_t v;
  do v = engine();
  while (v >= limit);
  return static_cast<int64_t>(v % r);
}

double UnitFloat(std::mt19937_64& engine) {
  // The top 53 bits times 2^-53 give at most 1 - 2^-53, so 1.0 is not reached.
  return static_cast<double>(engine() >> 11) * (1.0 / 9007199254740992.0);  // 53 bits
}

std::mutex& SlotMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<RandomSource>& Slot() {
  static std::shared_ptr<RandomSource> s = std::make_shared<SystemRandom>();
  return s;
}

}  // namespace

std::string RandomSource::NextBytes(size_t count) {
  std::string out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) out += static_cast<char>(NextInt(256));
  return out;
}

SystemRandom::SystemRandom() {
  std::random_device rd;
  std::seed_seq seq{rd(), rd(), rd(), rd()};
  engine_.seed(seq);
}

int64_t SystemRandom::NextInt(int64_t range) {
  std::lock_guard<std::mutex> lock(mutex_);
  return Uniform(engine_, range);
}

double SystemRandom::NextFloat() {
  std::lock_guard<std::mutex> lock(mutex_);
  return UnitFloat(engine_);
}

std::string SystemRandom::NextBytes(size_t count) {
  std::string out(count, '\0');
  if (count > 0 &&
      RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1)
    throw Exception("Random: the system's random generator is not available");
  return out;
}

int64_t SeededRandom::NextInt(int64_t range) { return Uniform(engine_, range); }
double SeededRandom::NextFloat() { return UnitFloat(engine_); }

int64_t ScriptedRandom::NextInt(int64_t range) {
  CheckRange(range);
  if (ints_.empty()) throw Exception("ScriptedRandom: no scripted integer left");
  int64_t v = ints_.front();
  // Checked before the pop, so a refused value stays at the front of the queue.
  if (v < 0 || v >= range)
    throw Exception("ScriptedRandom: scripted value " + std::to_string(v) +
                    " is outside the range 0.." + std::to_string(range - 1));
  ints_.pop_front();
  return v;
}

double ScriptedRandom::NextFloat() {
  if (floats_.empty()) throw Exception("ScriptedRandom: no scripted float left");
  double v = floats_.front();
  // The negated form also refuses NaN.
  if (!(v >= 0.0 && v < 1.0))
    throw Exception("ScriptedRandom: scripted float " + std::to_string(v) + " is outside [0, 1)");
  floats_.pop_front();
  return v;
}

void SetRandomSource(std::shared_ptr<RandomSource> source) {
  std::lock_guard<std::mutex> lock(SlotMutex());
  Slot() = source ? std::move(source) : std::make_shared<SystemRandom>();
}

std::shared_ptr<RandomSource> CurrentRandomSource() {
  std::lock_guard<std::mutex> lock(SlotMutex());
  // Returns a shared copy, so the source outlives a replacement made while a caller is still using
  // it.
  return Slot();
}

int64_t Random(int64_t range) { return CurrentRandomSource()->NextInt(range); }
double RandomFloat() { return CurrentRandomSource()->NextFloat(); }

}  // namespace core
