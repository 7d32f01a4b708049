#pragma once

// How a program of ours leaves once everything of its own has ended: its objects destroyed, the
// application object gone (which is where Qt WebEngine shuts down), its background work finished.
// What is left then are the exit handlers and static destructors of the libraries it loaded, and
// some of those tear down threads of their own in an order that can fail: Qt Multimedia stops its
// sound-server main loop from a static destructor, and libpulse aborts on an assertion when the
// loop's events are in flight at that moment. Nothing of ours needs them to run, so the process
// leaves without them rather than risking a crash after its work was done.
class ProcessExit
{
public:
    ProcessExit() = delete;

    // Flushes the standard streams and ends the process with `status`, skipping the exit handlers.
    // A build with the leak sanitizer runs its leak check first, as the exit handlers would have.
    [[noreturn]] static void leave(int status);
};
