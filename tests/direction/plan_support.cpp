/*
 * Picks calls out of a frame plan and flattens them into plain lists that tests can compare with
 * expected values.
 */
#include "tests/direction/plan_support.h"

#include <cmath>

std::vector<const PlanCall*> stageCalls(const FramePlan& plan, int stage, int overlay)
{
    // These point into the caller's plan, so they hold only until it is refilled.
    std::vector<const PlanCall*> found;
    for (int i = 0; i < plan.callCount; i++)
        if (plan.calls[i].stage == stage && (!overlay || plan.calls[i].overlay == overlay))
            found.push_back(&plan.calls[i]);
    return found;
}

std::vector<int> drawingOverlays(const FramePlan& plan)
{
    std::vector<int> numbers;
    // Only neighbours are compared: overlays 9, 9, 14 give {9, 14}, but 9, 14, 9 stays whole.
    for (const PlanCall* call : stageCalls(plan, STAGE_OVERLAYS))
        if (numbers.empty() || numbers.back() != call->overlay)
            numbers.push_back(call->overlay);
    return numbers;
}

std::vector<float> numbers(const PlanCall& call)
{
    std::vector<float> values;
    for (int i = 0; i < call.argCount; i++) {
        const PlanArg& arg = call.args[i];
        // NaN holds the place of a non-numeric argument, so values[i] still matches args[i].
        values.push_back(arg.kind == ARG_FLOAT ? arg.number
                         : arg.kind == ARG_INT ? float(arg.integer)
                                               : NAN);
    }
    return values;
}

std::string callName(const PlanCall& call)
{
    return planFunctionNames[call.function];
}
