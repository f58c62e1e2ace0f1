#pragma once
// The route fixture with runways at both airports (EDDF 09L 09R 27L 27R,
// EDDH 05 23), SID and STAR files written by the file writer, and the
// messages of the error traps recorded.

#include <string>
#include <vector>

#include "navcomputer/pages/terminal/procedure_file.h"
#include "navcomputer/route/tests/route_fixture.h"
#include "platform/runtime/message_sink.h"

namespace nc::test {

ProcedureFileLeg pleg(std::string_view ident, float lat, float lon, char r = ' ', std::int32_t a1 = 0,
                      std::int32_t a2 = 0);
ProcedureFileRecord prec(std::string_view name, std::string_view transition, std::string_view runway,
                         std::vector<ProcedureFileLeg> legs = {});

class TerminalTest : public RouteTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  void write_file(ProcedureKind kind, std::string_view icao, const std::vector<ProcedureFileRecord>& records);
  void write_raw(ProcedureKind kind, std::string_view icao, const std::vector<std::uint8_t>& bytes);
  // Selects a departure or arrival runway by ident (state 1, index, ident).
  void select_runway(ProcedureKind kind, std::string_view ident);

  std::vector<std::string> messages_;
  rt::MessageSink old_sink_;
};

}  // namespace nc::test
