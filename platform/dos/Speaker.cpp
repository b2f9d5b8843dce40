// The PC speaker through the timer's channel 2 and port 61h.
#include "platform/Speaker.h"

namespace {

constexpr uint16_t kTimerCommand = 0x43;
constexpr uint16_t kTimerChannel2 = 0x42;
constexpr uint16_t kSpeakerGate = 0x61;
constexpr uint8_t kChannel2SquareWave = 0xB6;  // channel 2, low byte then high byte, mode 3
constexpr uint8_t kGateAndData = 0x03;         // bit 0 lets the timer run, bit 1 the speaker

inline uint8_t In(uint16_t port) {
  uint8_t value;
  asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

inline void Out(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

}  // namespace

namespace Speaker {

void SpeakerOn(uint16_t divisor) {
  Out(kTimerCommand, kChannel2SquareWave);
  Out(kTimerChannel2, uint8_t(divisor));
  Out(kTimerChannel2, uint8_t(divisor >> 8));
  Out(kSpeakerGate, In(kSpeakerGate) | kGateAndData);
}

void SpeakerOff() { Out(kSpeakerGate, In(kSpeakerGate) & ~kGateAndData); }

}  // namespace Speaker
