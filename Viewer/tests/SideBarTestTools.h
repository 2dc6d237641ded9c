#pragma once

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>
#include <Libraries/Materials/Descriptor/MaterialOrigin.h>
#include <Libraries/View/Widgets/ElideLabel.h>
#include <Viewer/Control/Data/LoadStatus.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMetaObject>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>

namespace SideBarTest {

using namespace Libraries::Materials::Descriptor;

template <class Descriptor>
MaterialDescriptorPtr describe(const std::wstring& name, MaterialOriginPtr origin = nullptr)
{
    auto descriptor = std::make_shared<Descriptor>();
    descriptor->setName(name);
    descriptor->setOrigin(std::move(origin));
    return descriptor;
}

inline MaterialDescriptorListPtr listOf(std::vector<MaterialDescriptorPtr> descriptors)
{
    return std::make_shared<std::vector<MaterialDescriptorPtr>>(std::move(descriptors));
}

/// A batch as the control thread delivers it: by slot name.
inline void deliverMaterials(
    QObject* viewModel, const MaterialDescriptorListPtr& list, bool continued)
{
    QMetaObject::invokeMethod(viewModel, "onMaterialsLoadedUI", Qt::DirectConnection,
        QArgument<MaterialDescriptorListPtr>(
            "Libraries::Materials::Descriptor::MaterialDescriptorListPtr", list),
        Q_ARG(bool, continued));
}

/// A load status as the view-model forwards it.
inline void deliverStatus(QObject* viewModel, std::int32_t state)
{
    using Vistrel::Viewer::Control::Data::LoadStatus;
    using Vistrel::Viewer::Control::Data::LoadStatusPtr;
    QMetaObject::invokeMethod(viewModel, "onLoadStatusChangedUI", Qt::DirectConnection,
        QArgument<LoadStatusPtr>(
            "Vistrel::Viewer::Control::Data::LoadStatusPtr", std::make_shared<LoadStatus>(state)));
}

/// The bold counter of a list's toolbar (the elide label has no
/// meta-object of its own, so it is told apart by type).
inline QString counterText(QWidget& listView)
{
    for (auto* label : listView.findChildren<QLabel*>())
        if (dynamic_cast<Libraries::View::Widgets::ElideLabel*>(label)
            && label->styleSheet().contains("bold"))
            return label->text();
    return "(no counter)";
}

/// A right click on `widget`, as the window system reports it.
inline void rightClick(QWidget* widget, QPoint position)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, widget->mapToGlobal(position));
    QCoreApplication::sendEvent(widget, &event);
}

/// Runs the event loop until `done` or a minute passed.
template <class Done> bool runUntil(Done done)
{
    QElapsedTimer guard;
    guard.start();
    while (!done() && guard.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

/// Runs the event loop for `milliseconds`, calling `probe` on the way.
template <class Probe> void runFor(int milliseconds, Probe probe)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        probe();
    }
}

inline void runFor(int milliseconds)
{
    runFor(milliseconds, [] {});
}

} // namespace SideBarTest
