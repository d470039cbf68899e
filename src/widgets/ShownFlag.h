#pragma once

// A control's flag that only shows a fact kept elsewhere: it reads the owner's field and
// cannot be written, so the control never becomes the state. Unbound, it reads false.
class ShownFlag
{
public:
    ShownFlag() = default;
    explicit ShownFlag(const bool& fact) : m_fact(&fact) {}
    ShownFlag(const ShownFlag&) = delete;
    ShownFlag& operator=(const ShownFlag&) = delete;

    void Show(const bool& fact) { m_fact = &fact; }
    operator bool() const { return *m_fact; }

private:
    static constexpr bool kNone = false;
    const bool* m_fact = &kNone;
};
