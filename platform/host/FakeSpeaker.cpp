// Host backend of platform/Speaker.h: the speaker's state, and each start counted as a bell.
#include "platform/Speaker.h"
#include "platform/host/FakeMachine.h"

namespace Speaker {

void SpeakerOn(uint16_t) {
  Fake::Machine& m = Fake::machine();
  if (!m.speakerOn) ++m.bells;
  m.speakerOn = true;
}

void SpeakerOff() { Fake::machine().speakerOn = false; }

}  // namespace Speaker
