/*
 * Runs the one full-screen ad as a session whose end is a job on the showing network's worker.
 * That job posts finish() to the game thread and runs the reward and closed callbacks on the
 * network's thread. Closing early and holding both work by cancelling the end job and scheduling
 * another. Banners are plain records passed on to the view.
 */
#include "engine/sdk/adpresenter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"

namespace engine {

void AdPresenter::set_view(std::unique_ptr<AdView> view) {
    view_ = std::move(view);
}

std::optional<AdNet> AdPresenter::showing_net() const {
    if (!session_) return std::nullopt;
    return session_->p.net;
}

double AdPresenter::remaining() const {
    if (!session_) return 0;
    if (session_->held) return session_->held_remaining;
    return std::max(0.0, session_->end_due - Time::unscaled_time_precise());
}

bool AdPresenter::present(AdWorker& worker, Presentation p) {
    if (session_) return false;
    const double now = Time::unscaled_time_precise();
    Session s;
    s.id = next_session_++;
    s.worker = &worker;
    s.p = std::move(p);
    if (view_) view_->show_screen(s.p.net, s.p.kind, s.p.unit);
    // Scheduled before the end job, so that even an ad of zero seconds opens before it closes:
    // jobs due at the same time run in order of request.
    if (s.p.opened) worker.schedule(now, s.p.opened);
    schedule_end(s, now + std::max(0.0, s.p.seconds));
    session_ = std::move(s);
    update();
    return true;
}

void AdPresenter::schedule_end(Session& s, double due) {
    s.end_due = due;
    auto rewarded = s.p.pays ? s.p.rewarded : std::function<void()>();
    // The job carries copies of the callbacks and the session id, so the network's thread never
    // reads session_.
    s.end_job = s.worker->schedule(due, [this, id = s.id, rewarded, closed = s.p.closed] {
        Dispatcher::post([this, id] { finish(id); });
        if (rewarded) rewarded();
        if (closed) closed();
    });
}

bool AdPresenter::close_early() {
    if (!session_ || session_->closing) return false;
    Session& s = *session_;
    // A held ad has no end job left to cancel.
    if (!s.held && !s.worker->cancel(s.end_job)) return false;  // its time is up this frame anyway
    s.closing = true;
    s.held = false;
    if (view_) view_->hide_screen();
    s.worker->schedule(Time::unscaled_time_precise(), [this, id = s.id, closed = s.p.closed] {
        Dispatcher::post([this, id] { finish(id); });
        if (closed) closed();
    });
    return true;
}

void AdPresenter::hold(AdNet net, bool held) {
    if (!session_ || session_->p.net != net || session_->closing || session_->held == held) return;
    Session& s = *session_;
    const double now = Time::unscaled_time_precise();
    if (held) {
        if (!s.worker->cancel(s.end_job)) return;  // it closes this frame
        s.held = true;
        // A 5 second ad held after 2 seconds keeps 3; released at time 20, it is due at 23.
        s.held_remaining = std::max(0.0, s.end_due - now);
    } else {
        s.held = false;
        schedule_end(s, now + s.held_remaining);
    }
}

void AdPresenter::finish(uint64_t id) {
    // A late finish must not end a newer session, so the ids have to match.
    if (!session_ || session_->id != id) return;
    bool was_closing = session_->closing;
    session_.reset();
    // close_early has hidden the screen already when the session was closing.
    if (view_ && !was_closing) view_->hide_screen();
}

void AdPresenter::update() {
    if (!session_ || session_->closing || !view_) return;
    // Rounds up, so 4.2 seconds left shows 5. The small subtraction keeps 3.0000001 from showing
    // as 4.
    int shown = static_cast<int>(std::ceil(remaining() - 1e-6));
    if (shown == session_->shown_countdown) return;
    session_->shown_countdown = shown;
    view_->set_countdown(shown);
}

int AdPresenter::add_banner(AdNet net, AdKind kind, const AdPlacement& where) {
    int id = next_banner_++;
    banners_[id] = Banner{net, kind, where, false};
    if (view_) view_->set_banner(id, net, kind, where, false);
    return id;
}

void AdPresenter::set_banner_visible(int id, bool visible) {
    auto it = banners_.find(id);
    if (it == banners_.end() || it->second.visible == visible) return;
    it->second.visible = visible;
    if (view_) view_->set_banner(id, it->second.net, it->second.kind, it->second.where, visible);
}

void AdPresenter::remove_banner(int id) {
    if (!banners_.erase(id)) return;
    if (view_) view_->remove_banner(id);
}

bool AdPresenter::banner_visible(int id) const {
    auto it = banners_.find(id);
    return it != banners_.end() && it->second.visible;
}

}  // namespace engine
