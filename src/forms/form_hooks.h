#pragma once
// The creation and destruction hooks of the base windows. A window runs FormCreate once its
// whole object exists and FormDestroy while it still exists whole, so that a derived window's
// overrides run (virtual calls from a base constructor or destructor would reach only the
// base's own handler).
//
// Windows are made with createForm<T>(args...) (or as a local `Created<T> w(args...)`):
// FormCreate runs as the last step of construction (an error in it fails the creation and
// reaches the creator; the window is then freed without FormDestroy) and FormDestroy as the
// first step of destruction (through the handler guard: an error in it goes to the error
// window and the window is still freed). A window made directly with `new T` still gets
// FormCreate before it is first shown (through the handler guard), and only the base's
// FormDestroy.

#include <utility>

namespace station {

class FormHooks {
public:
    virtual ~FormHooks() = default;

    // Created: the whole window exists. Destroyed: the window is about to go.
    virtual void FormCreate() {}
    virtual void FormDestroy() {}

    // Run each hook at most once.
    void runFormCreate();
    void runFormDestroy();
    bool formCreated() const { return m_created; }

protected:
    // Runs `handler` as the window's event handler (errors reach the error window).
    virtual void runHook(void (FormHooks::*handler)()) = 0;

private:
    bool m_created = false;
    bool m_destroyed = false;
};

template <class T>
class Created final : public T {
public:
    template <class... Args>
    explicit Created(Args &&...args) : T(std::forward<Args>(args)...)
    {
        this->runFormCreate();
    }
    ~Created() override { this->runFormDestroy(); }
};

template <class T, class... Args>
T *createForm(Args &&...args)
{
    return new Created<T>(std::forward<Args>(args)...);
}

} // namespace station
