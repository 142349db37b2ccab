#pragma once
// The View, Effect (auto scale), Options, Language and Startup handlers, the
// speed bar and the every-tenth-tick refresh that mirrors the design and the
// settings into every menu entry, button and swatch (MainWindow members).
//
// A menu entry or button is enabled only when the state table allows it and
// it carries the property "built" (its command works); submenu parents,
// top-level menus and the panels follow the table alone.
class QObject;
class QTimer;

constexpr const char* BuiltProperty = "built";

// Marks a menu entry or button as working and enables it until the next refresh.
void MarkBuilt(QObject* control);
bool IsBuilt(const QObject* control);

// Pumps window messages until the timer has served every request. It returns
// at once where the timer cannot serve (inside a tick, a generation's pump or
// while a slot is served) or once the program exits.
void WaitForEmptyQueue(const QTimer* timer);
