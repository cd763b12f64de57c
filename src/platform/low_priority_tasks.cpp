/*
 * A GStreamer task pool whose push starts a new GLib thread for each task; the thread lowers its
 * own priority, then runs the task's function. That thread is also the handle push returns, which
 * join or dispose_handle later consumes.
 */
#include "platform/low_priority_tasks.h"

#include <sys/resource.h>

namespace {

constexpr int kLowestPriority = 19;

struct LowPriorityTaskPool {
    GstTaskPool parent;
};
struct LowPriorityTaskPoolClass {
    GstTaskPoolClass parentClass;
};

G_DEFINE_TYPE(LowPriorityTaskPool, low_priority_task_pool, GST_TYPE_TASK_POOL)

struct Task {
    GstTaskPoolFunction function;
    gpointer data;
};

gpointer RunTask(gpointer data) {
    LowerThisThreadsPriority();
    // Copied out and freed before the call, which may run long.
    const Task task = *static_cast<Task*>(data);
    delete static_cast<Task*>(data);
    task.function(task.data);
    return nullptr;
}

// No shared threads to make or free.
void Prepare(GstTaskPool*, GError**) {}
void Cleanup(GstTaskPool*) {}

gpointer Push(GstTaskPool*, GstTaskPoolFunction function, gpointer data, GError** error) {
    auto* task = new Task{function, data};
    GThread* thread = g_thread_try_new("sound-pass", RunTask, task, error);
    // No thread took over the task, so it is freed here, and the caller gets null.
    if (!thread) delete task;
    return thread;
}

void Join(GstTaskPool*, gpointer id) {
    if (id) g_thread_join(static_cast<GThread*>(id));
}

// Drops the thread's reference without waiting; g_thread_join drops it too, so a handle goes to
// only one of the two.
void DisposeHandle(GstTaskPool*, gpointer id) {
    if (id) g_thread_unref(static_cast<GThread*>(id));
}

void low_priority_task_pool_class_init(LowPriorityTaskPoolClass* klass) {
    GstTaskPoolClass* pool = &klass->parentClass;
    pool->prepare = Prepare;
    pool->cleanup = Cleanup;
    pool->push = Push;
    pool->join = Join;
    pool->dispose_handle = DisposeHandle;
}

void low_priority_task_pool_init(LowPriorityTaskPool*) {}

} // namespace

void LowerThisThreadsPriority() {
    // On Linux the "process" of setpriority is the calling thread alone.
    setpriority(PRIO_PROCESS, 0, kLowestPriority);
}

GstTaskPool* NewLowPriorityTaskPool() {
    auto* pool =
        static_cast<GstTaskPool*>(g_object_new(low_priority_task_pool_get_type(), nullptr));
    // A new GstObject is floating; sinking it makes the reference the caller's own.
    gst_object_ref_sink(pool);
    return pool;
}

std::timed_mutex& BackgroundPassTurn() {
    static std::timed_mutex turn;
    return turn;
}
