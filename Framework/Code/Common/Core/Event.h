#pragma once

#include "Framework/Code/Common/Core/BusyLock.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace qrn {

namespace detail {

struct NullType
{};

// What a connection handle points at; the listener node only keeps a weak
// pointer, so dropping the last handle disconnects.
struct ConnectionTag
{};

template <class... Args>
class EventImpl;

// Drops the NullType positions of Event<A1..A4>.
template <class Done, class... Rest>
struct EventArgs;
template <class... Done>
struct EventArgs<std::tuple<Done...>>
{
    using Impl = EventImpl<Done...>;
};
template <class... Done, class First, class... Rest>
struct EventArgs<std::tuple<Done...>, First, Rest...>
{
    using Impl = typename std::conditional_t<std::is_same_v<First, NullType>, EventArgs<std::tuple<Done...>, Rest...>,
                                             EventArgs<std::tuple<Done..., First>, Rest...>>::Impl;
};

} // namespace detail

// Keep it for as long as the listener should be called.
using EventConnection = std::shared_ptr<detail::ConnectionTag>;

namespace detail {

template <class... Args>
class EventImpl
{
public:
    using Connection = EventConnection;

    EventImpl() = default;
    EventImpl(const EventImpl&) = delete;
    EventImpl& operator=(const EventImpl&) = delete;

    ~EventImpl()
    {
        // Unlink iteratively: a long chain would otherwise be destroyed
        // recursively, node by node.
        std::shared_ptr<Node> node = std::move(head_);
        while (node && node.use_count() == 1)
            node = std::move(node->next);
    }

    // Member function, called while the handle lives.
    template <class T, class F>
    [[nodiscard]] Connection Connect(T* object, F member)
    {
        Connection handle = std::make_shared<ConnectionTag>();
        Link(std::make_shared<WeakNode<ConnectionTag, MemberCall<T, F>>>(handle, MemberCall<T, F>{object, member}));
        return handle;
    }

    // Function object or plain function, called while the handle lives.
    template <class F>
    [[nodiscard]] Connection Connect(F function)
    {
        Connection handle = std::make_shared<ConnectionTag>();
        Link(std::make_shared<WeakNode<ConnectionTag, F>>(handle, std::move(function)));
        return handle;
    }

    // Member function, called while the object lives.
    template <class T, class F>
    void ConnectTracked(const std::shared_ptr<T>& object, F member)
    {
        Link(std::make_shared<WeakNode<T, MemberCall<T, F>>>(object, MemberCall<T, F>{object.get(), member}));
    }

    // Called on every raise for as long as the event lives.
    template <class F>
    void ConnectPermanent(F function)
    {
        Link(std::make_shared<PermanentNode<F>>(std::move(function)));
    }

    // Newest listener first; listeners run outside the lock and may connect,
    // release handles or raise this event again.
    void Raise(Args... args)
    {
        Iteration it = BeginIteration();
        while (it.current) {
            const bool alive = it.current->Invoke(args...);
            Advance(it, alive);
        }
    }

    // Unlinks the listeners whose handle or object has gone.
    void RemoveDeadNodes()
    {
        Iteration it = BeginIteration();
        while (it.current) {
            const bool alive = it.current->IsAlive();
            Advance(it, alive);
        }
    }

    // Listener nodes currently linked (live or not yet swept).
    size_t NodeCount() const
    {
        BusyLock lock(lock_);
        size_t n = 0;
        for (Node* node = head_.get(); node != nullptr; node = node->next.get())
            ++n;
        return n;
    }

    // Names other code uses for the same operations.
    void RaiseNoArgs() { Raise(); }
    template <class A>
    void RaiseOneArg(A&& arg)
    {
        Raise(std::forward<A>(arg));
    }
    template <class T, class F>
    [[nodiscard]] Connection ConnectDelegate(T* object, F member)
    {
        return Connect(object, member);
    }
    template <class T, class F>
    [[nodiscard]] Connection ConnectOneArg(T* object, F member)
    {
        return Connect(object, member);
    }
    template <class T, class F>
    [[nodiscard]] Connection ConnectEntityDelegate(T* object, F member)
    {
        return Connect(object, member);
    }
    template <class T, class F>
    [[nodiscard]] Connection ConnectAnswerDelegate(T* object, F member)
    {
        return Connect(object, member);
    }
    template <class T, class F>
    void ConnectOneArgTracked(const std::shared_ptr<T>& object, F member)
    {
        ConnectTracked(object, member);
    }

private:
    struct Node
    {
        virtual ~Node() = default;
        // False when the listener is gone.
        virtual bool Invoke(Args... args) = 0;
        virtual bool IsAlive() const = 0;
        std::shared_ptr<Node> next;
    };

    template <class T, class F>
    struct MemberCall
    {
        T* object;
        F member;
        void operator()(Args... args) { std::invoke(member, object, args...); }
    };

    // Calls F while the weakly held target lives; the locked pointer keeps it
    // alive for the whole call even if another thread drops it meanwhile.
    template <class Target, class F>
    struct WeakNode final : Node
    {
        WeakNode(const std::shared_ptr<Target>& target, F f) : target(target), function(std::move(f)) {}
        bool Invoke(Args... args) override
        {
            std::shared_ptr<Target> locked = target.lock();
            if (!locked)
                return false;
            function(args...);
            return true;
        }
        bool IsAlive() const override { return !target.expired(); }
        std::weak_ptr<Target> target;
        F function;
    };

    template <class F>
    struct PermanentNode final : Node
    {
        explicit PermanentNode(F f) : function(std::move(f)) {}
        bool Invoke(Args... args) override
        {
            function(args...);
            return true;
        }
        bool IsAlive() const override { return true; }
        F function;
    };

    // Holding both pointers keeps the two nodes alive while they are visited,
    // even when another walk unlinks them.
    struct Iteration
    {
        std::shared_ptr<Node> current;
        std::shared_ptr<Node> previous;
    };

    void Link(std::shared_ptr<Node> node)
    {
        RemoveDeadNodes();
        BusyLock lock(lock_);
        node->next = std::move(head_);
        head_ = std::move(node);
    }

    Iteration BeginIteration() const
    {
        Iteration it;
        BusyLock lock(lock_);
        it.current = head_;
        return it;
    }

    void Advance(Iteration& it, bool alive)
    {
        if (alive) {
            it.previous = std::move(it.current);
            BusyLock lock(lock_);
            it.current = it.previous->next;
            return;
        }
        // Declared before the guard: if this was the last reference, the node
        // (and whatever its function holds) is destroyed after the unlock.
        std::shared_ptr<Node> dead = std::move(it.current);
        BusyLock lock(lock_);
        // A node another walk already unlinked is stepped over untouched.
        if (it.previous) {
            if (it.previous->next == dead)
                it.previous->next = dead->next;
        } else if (head_ == dead)
            head_ = dead->next;
        it.current = dead->next;
    }

    mutable BusyCriticalSection lock_;
    std::shared_ptr<Node> head_;
};

} // namespace detail

// Multicast delegate over up to four argument types (NullType = unused).
template <class A1 = detail::NullType, class A2 = detail::NullType, class A3 = detail::NullType,
          class A4 = detail::NullType>
class Event : public detail::EventArgs<std::tuple<>, A1, A2, A3, A4>::Impl
{};

} // namespace qrn
