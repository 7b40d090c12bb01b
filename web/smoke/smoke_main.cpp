// The page's program while the demo itself cannot run there (smoke_program.h).

#include "web/smoke/smoke_program.h"

int main() {
    // Static: in the browser the frame loop goes on after main has given its turn back.
    static platform::MessageLoop loop;
    static SmokeProgram program(loop);
    if (!program.openWindow()) return 1;
    return loop.run(program, [] { program.turn(); });
}
