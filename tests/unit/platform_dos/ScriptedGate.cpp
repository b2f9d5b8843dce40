// The scripted gate: IntCall and OurDataSegment for host builds of the real wrappers.
#include "ScriptedGate.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <deque>

#include "platform/MemoryModel.h"
#include "platform/host/FakeMachine.h"

extern "C" {
uint16_t OurDataSegment;

void IntCall(uint8_t vector, const Registers* in, Registers* out);
}

namespace ScriptedGate {

namespace {
std::vector<Call> calls;
std::deque<Answer> answers;
}  // namespace

void Reset() {
  Fake::Reset();
  OurDataSegment = MemoryModel::DataSegment();
  calls.clear();
  answers.clear();
}

void Script(Answer answer) { answers.push_back(std::move(answer)); }

const std::vector<Call>& Calls() { return calls; }

Registers Block(const std::function<void(Registers&)>& set) {
  Registers r{};
  r.ds = r.es = MemoryModel::DataSegment();
  set(r);
  return r;
}

std::string Show(const Registers& r) {
  char text[96];
  snprintf(text, sizeof text,
           "AX=%04X BX=%04X CX=%04X DX=%04X SI=%04X DI=%04X BP=%04X DS=%04X ES=%04X FL=%04X", r.ax,
           r.bx, r.cx, r.dx, r.si, r.di, r.bp, r.ds, r.es, r.flags);
  return text;
}

void ExpectOneCall(uint8_t vector, const Registers& in, const std::string& name) {
  ASSERT_EQ(calls.size(), 1u) << name;
  EXPECT_EQ(calls[0].vector, vector) << name;
  EXPECT_EQ(Show(calls[0].in), Show(in)) << name;
}

std::string TextAt(uint16_t offset) {
  const char* text = static_cast<const char*>(Fake::DataObjectAt(offset));
  return text == nullptr ? "" : text;
}

}  // namespace ScriptedGate

extern "C" void IntCall(uint8_t vector, const Registers* in, Registers* out) {
  using namespace ScriptedGate;
  calls.push_back({vector, *in});
  Registers r = *in;
  if (!answers.empty()) {
    Answer answer = std::move(answers.front());
    answers.pop_front();
    answer(r);
  }
  *out = r;
}
