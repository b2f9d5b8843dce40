// The PC speaker, driven from the timer's channel 2 (ports 42h, 43h) and the speaker gate (61h).
//
// The BIOS's own bell (a BEL through the teletype) holds the machine for a third to a half of a
// second while it sounds, so a program that wants to ring and keep going sounds the speaker
// itself: on now, off at a moment of its choosing.
#pragma once

#include <stdint.h>

namespace Speaker {

// The PIT's input clock over this divisor is the tone (1331: about 896 Hz, the BIOS's bell).
void SpeakerOn(uint16_t divisor);
void SpeakerOff();

}  // namespace Speaker
