#pragma once

// Makes chosen kernel calls fail, so that tests can reach the failure paths
// of code above the kernel (a device whose monitor cannot subscribe, an
// event that cannot be created). Nothing fails unless a test asks.
class KernelFaults {
public:
    enum class Call { CreateEvent, CreateThread, CreateMessageQueue, RequestNotifications, Allocate, Count };

    // The next `times` calls of this kind fail.
    static void FailNext(Call call, int times = 1);
    static void Clear();
    // True when this call is to fail; counts it.
    static bool Consume(Call call);
};
