#pragma once

#include <QMainWindow>
#include <memory>

class PrefClass;

// The first window: name, hosting and joining, lobby, and the rule menus.
class Login : public QMainWindow
{
    Q_OBJECT
public:
    static Login* Instance();
    static bool Exists();

    PrefClass* Prefs() const { return m_prefs.get(); }

    ~Login() override;

private:
    Login();
    void EventOpen();

    std::unique_ptr<PrefClass> m_prefs;
};
