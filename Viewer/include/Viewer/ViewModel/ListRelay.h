#pragma once

#include <Viewer/Control/Data/LoadStatus.h>

#include <QMetaObject>
#include <QObject>

#include <memory>
#include <mutex>

namespace Vistrel::Viewer::ViewModel {

/// Carries a list control's results from its thread to a view-model on the
/// GUI thread as queued calls by slot name, while the view-model lives: the
/// view-model closes the relay in its destructor, and a result posted
/// before that is dropped by Qt with the object. The slot's parameter type
/// is named as it was registered, or the queued call finds no slot.
template <class ListPtr> class ListRelay {
public:
    ListRelay(QObject* target, const char* listSlot, const char* listTypeName)
        : m_target(target)
        , m_listSlot(listSlot)
        , m_listTypeName(listTypeName)
    {
    }

    /// Connects the control's two signals to a new relay; the connections
    /// keep it alive until the control cuts them.
    template <class ListSignal, class StatusSignal>
    static std::shared_ptr<ListRelay> connect(QObject* target, const char* listSlot,
        const char* listTypeName, ListSignal& listLoaded, StatusSignal& loadStatusChanged)
    {
        auto relay = std::make_shared<ListRelay>(target, listSlot, listTypeName);
        listLoaded.connect(
            [relay](const ListPtr& list, bool continued) { relay->listLoaded(list, continued); });
        loadStatusChanged.connect(
            [relay](const Control::Data::LoadStatusPtr& status) { relay->statusChanged(status); });
        return relay;
    }

    void listLoaded(const ListPtr& list, bool continued)
    {
        std::lock_guard lock(m_mutex);
        if (m_target)
            QMetaObject::invokeMethod(m_target, m_listSlot, Qt::QueuedConnection,
                QArgument<ListPtr>(m_listTypeName, list), Q_ARG(bool, continued));
    }

    void statusChanged(const Control::Data::LoadStatusPtr& status)
    {
        std::lock_guard lock(m_mutex);
        if (m_target)
            QMetaObject::invokeMethod(m_target, "onLoadStatusChangedUI", Qt::QueuedConnection,
                QArgument<Control::Data::LoadStatusPtr>(
                    "Vistrel::Viewer::Control::Data::LoadStatusPtr", status));
    }

    /// Waits for a post under way; nothing is posted afterwards.
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_target = nullptr;
    }

private:
    std::mutex m_mutex;
    QObject* m_target;
    const char* m_listSlot;
    const char* m_listTypeName;
};

} // namespace Vistrel::Viewer::ViewModel
