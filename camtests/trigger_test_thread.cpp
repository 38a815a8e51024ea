#include "camtests/trigger_test_thread.h"

#include "camera/camera_globals.h"

CycleOutcome TriggerTestThread(TestCycle& cycle) {
    Nimbrel_Trigger(CurrentCamera(), 1);
    cycle.Tally().triggersFired.fetch_add(1, std::memory_order_relaxed);
    cycle.Pause(static_cast<DWORD>(cycle.Run().interval));
    return {};
}
