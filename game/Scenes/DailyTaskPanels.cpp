/*
 * Builds the daily-task interface: the button in the level, the popup with its claim pictures, the
 * card template and the manager that runs them. Build creates the visible parts first, then puts a
 * DailyTaskManager on an inactive host, fills its task lists and references, and activates the
 * host last, so that its start-up finds everything in place. Cards aren't made here; the manager
 * gets DailyTaskCardTemplate and the list rectangle to hang them in. Each card carries a DailyTask
 * whose references BuildCard fills in the same manner.
 */
#include "Scenes/DailyTaskPanels.h"

#include <memory>
#include <string>

#include "Scenes/PlayRows.h"
#include "Scenes/SceneKit.h"
#include "Scripts/NormalButtonCtrl.h"
#include "Scenes/Palette.h"
#include "engine/Animator.h"
#include "engine/ui/UI.h"

namespace DailyTaskPanels {

using namespace engine;
using SceneKit::MakeImage;
using SceneKit::MakeRect;
using SceneKit::MakeText;
using Config = DailyTaskManager::DailyTaskConfig;
using Mode = DailyTaskManager::DailyTaskMode;
using Type = DailyTaskManager::DailyTaskType;
using Reward = DailyTaskManager::DailyTaskRewardType;

namespace {

// The width is also that of the task list in Build, so cards and list line up.
constexpr Vector2 kCardSize{620, 150};

RectTransform* RT(GameObject* go) { return go->GetComponent<RectTransform>(); }

// The card's appearance: hidden until "fade" is set, then 0.3 s up to full opacity.
std::shared_ptr<AnimatorController> CardFadeController() {
    // Built on the first call and shared by the cards afterwards; the cards differ in their own
    // "fade" value, not in the controller.
    static const std::shared_ptr<AnimatorController> ctrl = [] {
        auto c = std::make_shared<AnimatorController>("DailyTaskCard");
        c->AddParameter("fade", AnimatorControllerParameterType::Bool);
        auto& layer = c->AddLayer("Base Layer");
        auto hidden = std::make_shared<AnimationClip>("Hidden", 0.1f, true);
        // The empty path is the card's root, whose CanvasGroup carries the alpha to the picture,
        // texts and button inside.
        hidden->SetCurve("", AnimatedProperty::Alpha, AnimationCurve::Constant(0, 0.1f, 0));
        auto shown = std::make_shared<AnimationClip>("FadeIn", 0.3f);
        shown->SetCurve("", AnimatedProperty::Alpha, AnimationCurve::Linear(0, 0, 0.3f, 1));
        layer.AddState("Hidden", hidden).AddTransition("FadeIn").AddCondition(AnimatorConditionMode::If, 0, "fade");
        // FadeIn has no transition out, so clearing "fade" later doesn't hide a card again.
        layer.AddState("FadeIn", shown);
        return c;
    }();
    return ctrl;
}

// Places a rectangle under its parent's top edge (anchored at the top centre, pivot at its top).
void TopAnchored(GameObject* go) {
    // With anchor and pivot both on the top edge, an anchored y of 0 touches the parent's top and
    // negative values move down, whatever the height of the rectangle.
    RectTransform* rt = RT(go);
    rt->SetAnchors({0.5f, 1}, {0.5f, 1});
    rt->SetPivot({0.5f, 1});
}

// The root carries the layout, the fade and the DailyTask, while the visible card is a child of
// it. The fields are filled at the end, once the parts exist.
GameObject* BuildCard(GameObject* parent) {
    // The root is 14 taller than the picture, 164 against 150, so roots stacked edge to edge leave
    // a gap between the cards.
    GameObject* root = MakeRect("DailyTask", parent, {0, 0}, {kCardSize.x, kCardSize.y + 14});
    TopAnchored(root);
    root->AddComponent<CanvasGroup>();
    GameObject* card = SceneKit::MakePlainImage("IMG_Card", root, {0, 0}, kCardSize, Palette::kCream, "card")->gameObject();
    Text* description = MakeText("TEXT_Description", card, {-130, 22}, {340, 90}, "", 28, Palette::kPlumInk, TextAnchor::MiddleLeft);

    // Three columns: the task and its progress, the reward, the claim button.
    GameObject* ticket = SceneKit::MakePlainImage("IMG_TicketReward", card, {95, 18}, {80, 66}, Palette::kTicketBlue, "gem")->gameObject();
    Text* ticketNum = MakeText("TEXT_Num", ticket, {0, -50}, {90, 36}, "", 26, Palette::kPlumInk);
    // Takes the same place as the ticket reward. The two have separate roots, so a whole reward,
    // icon and number, can be switched at once.
    GameObject* booster = MakeRect("IMG_BoosterReward", card, {95, 18}, {80, 66});
    Image* boosterIcon = SceneKit::MakePlainImage("IMG_Icon", booster, {0, 6}, {56, 56}, Palette::kBlue, "arrow_left");
    Text* boosterNum = MakeText("TEXT_Num", booster, {0, -50}, {90, 36}, "", 22, Palette::kPlumInk);

    GameObject* bar = SceneKit::MakePlainImage("IMG_Progress", card, {-130, -45}, {340, 30}, Palette::kDeepPlum, "bar")->gameObject();
    Image* fill = SceneKit::MakePlainImage("IMG_Fill", bar, {0, 0}, {340, 30}, Palette::kGreen, "bar");
    // With its pivot on the left edge and its position at -170, half the bar's 340, the fill
    // starts at the bar's left end and grows to the right. Half full, it would run from -170 to 0;
    // a centred pivot would make it grow both ways.
    RT(fill->gameObject())->SetPivot({0, 0.5f});
    RT(fill->gameObject())->SetAnchoredPosition({-170, 0});
    Text* progressText = MakeText("TEXT_Progress", bar, {0, 0}, {340, 30}, "0 / 1", 22, Palette::kWhite);
    auto* progress = bar->AddComponent<DailyTaskProgressBarCtrl>();
    progress->fillRect = RT(fill->gameObject());
    progress->progressText = progressText;

    Button* button = SceneKit::MakeButton("BUT_Task", card, {225, -10}, {140, 80}, Palette::kTaskOrange, "button");
    // Four units smaller than the button on each side, so the outline runs inside its edge.
    Image* outline = SceneKit::MakePlainImage("IMG_Outline", button->gameObject(), {0, 0}, {132, 72}, DailyTask::normalOutlineColor, "outline");
    Text* label = MakeText("TEXT_Label", button->gameObject(), {0, 0}, {120, 64}, "Claim", 30, Palette::kWhite);
    label->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    // The text can shrink from 30 down to 18, which leaves room for captions longer than "Claim".
    label->SetResizeTextForBestFit(true);
    label->SetResizeTextMinSize(18);
    label->SetResizeTextMaxSize(30);
    GameObject* remind = SceneKit::MakePlainImage("IMG_ClaimRemind", card, {290, 60}, {30, 30}, Palette::kWarnRed, "circle")->gameObject();
    GameObject* hand = SceneKit::MakePlainImage("IMG_Hand", card, {225, -70}, {60, 60}, Palette::kWhite, "arrow_up")->gameObject();
    remind->SetActive(false);
    hand->SetActive(false);

    // The animator has to exist before fadeAtor is read back with GetComponent below.
    root->AddComponent<Animator>()->SetController(CardFadeController());
    auto* task = root->AddComponent<DailyTask>();
    task->rectTrans = RT(root);
    task->taskDescrpitionText = description;
    task->ticketRewardRootObj = ticket;
    task->ticketRewardNumText = ticketNum;
    task->boosterRewardRootObj = booster;
    task->boosterRewardImage = boosterIcon;
    task->boosterRewardNumText = boosterNum;
    task->taskButton = button;
    task->taskText = label;
    task->taskTextOutline = outline;
    task->claimRemindObj = remind;
    task->claimRemindHandObj = hand;
    task->taskProgressBarCtrl = progress;
    task->fadeAtor = root->GetComponent<Animator>();
    return root;
}

}  // namespace

Prefab DailyTaskCardTemplate() { return Prefab{"DailyTask", [](GameObject* parent) { return BuildCard(parent); }}; }

// The rows are assigned, not appended, so a second call replaces the lists instead of doubling
// them. A row gives mode, number within the mode, task type, target count, reward kind and reward
// amount.
void FillTaskLists(DailyTaskManager& m) {
    // The tutorial task is reached as soon as the panel opens: a new player's first claim.
    m.tutorailTaskConfigList = {{Mode::TUTORIAL, 0, Type::TUTORIAL_PANEL_OPEN, 1, Reward::ADVENTURE_TICKET, 2}};
    // The last row's target of 3 matches the three tasks above it, so it has to move along when a
    // task is added or removed. Finishing the whole list yields 1 + 1 + 2 + 5 = 9 tickets.
    m.adventureEnableDailyTaskConfigList = {
        {Mode::ADVENTURE_ENABLE, 1, Type::CLASSIC_LEVEL_FINISH, 3, Reward::ADVENTURE_TICKET, 1},
        {Mode::ADVENTURE_ENABLE, 2, Type::ADVENTURE_LEVEL_FINISH, 2, Reward::ADVENTURE_TICKET, 1},
        {Mode::ADVENTURE_ENABLE, 3, Type::DAILY_CHALLENGE_LEVEL_FINISH, 1, Reward::ADVENTURE_TICKET, 2},
        {Mode::ADVENTURE_ENABLE, 4, Type::DAILY_TASK_COMPLETE_ALL, 3, Reward::ADVENTURE_TICKET, 5},
    };
    // Two rows share the type CLASSIC_LEVEL_FINISH and differ in number and target, 3 and 8, so
    // the type alone doesn't identify a task in this list. The amounts add up to 70.
    m.adventureDisableDailyTaskConfigList = {
        {Mode::ADVENTURE_DISABLE, 1, Type::CLASSIC_LEVEL_FINISH, 3, Reward::BOOSTER_UNDO, 10},
        {Mode::ADVENTURE_DISABLE, 2, Type::CLASSIC_LEVEL_FINISH, 8, Reward::BOOSTER_UNDO, 15},
        {Mode::ADVENTURE_DISABLE, 3, Type::DAILY_CHALLENGE_LEVEL_FINISH, 1, Reward::BOOSTER_UNDO, 15},
        {Mode::ADVENTURE_DISABLE, 4, Type::DAILY_TASK_COMPLETE_ALL, 3, Reward::BOOSTER_UNDO, 30},
    };
}

// Returns the manager, which belongs to its host object under `canvas`. `playUi` may be null, in
// which case the level button goes straight on the canvas; the popup and the host are placed on
// the canvas either way.
DailyTaskManager* Build(GameObject* canvas, GameObject* playUi) {
    // The button in the level, at the right end of the row under the top bar.
    Button* button = SceneKit::MakeButton("BUT_DailyTask", playUi ? playUi : canvas, {300, PlayRows::kEventRowY}, {96, 96}, Palette::kOrange, "button");
    SceneKit::PinTo(button, SceneKit::Edge::Top);
    SceneKit::MakePlainImage("IMG_Icon", button->gameObject(), {0, 4}, {60, 60}, Palette::kWhite, "check");
    GameObject* badge = SceneKit::MakePlainImage("IMG_Reminder", button->gameObject(), {36, 36}, {40, 40}, Palette::kWarnRed, "circle")->gameObject();
    Text* badgeText = MakeText("TEXT_Num", badge, {0, 0}, {40, 40}, "", 24, Palette::kWhite);
    badge->SetActive(false);
    // The tag hangs under the button, kept clear of the canvas edge.
    Image* tag = MakeImage("IMG_TutorialTag", button->gameObject(), {-20, -72}, {130, 36}, Palette::kGreen, "bar");
    Text* tagText = MakeText("TEXT_Tag", tag->gameObject(), {0, 0}, {122, 32}, "Free ticket!", 20, Palette::kWhite);
    tagText->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    tagText->SetResizeTextForBestFit(true);
    tagText->SetResizeTextMinSize(14);
    tagText->SetResizeTextMaxSize(20);
    // The tag is a plain picture without a Button, so it needs a trigger of its own to react to a
    // press.
    auto* tagTrigger = tag->gameObject()->AddComponent<EventTrigger>();
    tag->gameObject()->SetActive(false);
    button->gameObject()->SetActive(false);

    SceneKit::Popup p = SceneKit::MakePopupFrame("IMG_DailyTaskPanel", canvas, {700, 1140}, "Daily Tasks");
    GameObject* tickets = SceneKit::MakePlainImage("IMG_Tickets", p.panel, {-200, 420}, {200, 60}, Palette::kDeepPlum, "bar")->gameObject();
    SceneKit::MakePlainImage("IMG_Icon", tickets, {-70, 0}, {44, 44}, Palette::kTicketBlue, "gem");
    Text* ticketText = MakeText("TEXT_Num", tickets, {20, 0}, {140, 56}, "0/5", 32, Palette::kWhite);
    GameObject* leftTime = SceneKit::MakePlainImage("IMG_LeftTime", p.panel, {150, 420}, {260, 60}, Palette::kDeepPlum, "bar")->gameObject();
    Text* leftTimeText = MakeText("TEXT_Time", leftTime, {0, 0}, {250, 56}, "", 30, Palette::kWhite);

    // The height is 0 because cards hang down from the top edge and don't need the list to enclose
    // them.
    GameObject* list = MakeRect("IMG_TaskList", p.panel, {0, 420}, {kCardSize.x, 0});
    TopAnchored(list);
    RT(list)->SetAnchors({0.5f, 1}, {0.5f, 1});
    // The panel's top is at 570, so the list begins at 570 - 195 = 375, 15 below the pills, whose
    // lower edge is at 390. Four cards of 164 stacked from there would end at -281, above the
    // challenge button's area, which starts at -405.
    RT(list)->SetAnchoredPosition({0, -195});  // under the title and its two pills

    GameObject* challenge = MakeRect("IMG_DailyChallenge", p.panel, {0, -470}, {620, 130});
    Button* challengeButton =
        SceneKit::MakeButton("BUT_DailyChallenge", challenge, {0, 0}, {460, 110}, Palette::kChallengePurple, "button", "Daily Challenge", 40);
    auto* challengeCtrl = challengeButton->gameObject()->AddComponent<NormalButtonCtrl>();

    // This notice and the two claim pictures hang from the popup's root and not from its panel.
    // They can lie over the panel and still disappear with the popup when the root is switched
    // off.
    GameObject* limit = SceneKit::MakePlainImage("IMG_TicketLimit", p.root, {0, 300}, {560, 100}, Palette::WithAlpha(Palette::kAlertRed, 240), "panel")->gameObject();
    MakeText("TEXT_Remind", limit, {0, 0}, {540, 90}, "Your tickets are full", 34, Palette::kWhite);
    limit->SetActive(false);
    GameObject* ticketAnim = SceneKit::MakePlainImage("IMG_TicketClaimAnim", p.root, {0, 0}, {260, 260}, Palette::kTicketBlue, "gem")->gameObject();
    ticketAnim->SetActive(false);
    GameObject* boosterAnim = SceneKit::MakePlainImage("IMG_BoosterClaimAnim", p.root, {0, 0}, {360, 360}, Palette::kCream, "card")->gameObject();
    SceneKit::MakePlainImage("IMG_Icon", boosterAnim, {0, 40}, {140, 140}, Palette::kBlue, "arrow_left");
    Text* boosterText = MakeText("TEXT_Reward", boosterAnim, {0, -100}, {340, 100}, "", 32, Palette::kPlumInk);
    Image* boosterTag = SceneKit::MakePlainImage("IMG_Tag", boosterAnim, {120, 140}, {110, 70}, Palette::kGreen, "bar");
    Text* boosterTagText = MakeText("TEXT_Tag", boosterTag->gameObject(), {0, 0}, {106, 66}, "", 22, Palette::kWhite);
    boosterAnim->SetActive(false);
    p.root->SetActive(false);

    // The references are set before creation runs, so the manager binds its buttons.
    GameObject* host = MakeRect("DailyTaskManager", canvas, {0, 0}, {0, 0});
    // Adding the manager to an active object would run its start-up at once, with the references
    // below still unset. A new reference therefore has to be assigned before the host is switched
    // on again.
    host->SetActive(false);
    auto* m = host->AddComponent<DailyTaskManager>();
    FillTaskLists(*m);
    m->dailyTaskButton = button;
    m->dailyTaskButtonReminder = badge;
    m->dailyTaskButtonReminderText = badgeText;
    m->dailyTaskTutorialRemindObj = tag->gameObject();
    m->dailyTaskTutorialRemindEventTrigger = tagTrigger;
    m->dailyTaskPanel = p.root;
    m->dailyTaskCloseButton = p.exit;
    m->ticketText = ticketText;
    m->leftTimeRootObj = leftTime;
    m->leftTimeText = leftTimeText;
    m->dailyChallengeRootObj = challenge;
    m->dailyChallengeButtonCtrl = challengeCtrl;
    m->ticketReachLimitReminder = limit;
    m->ticketClaimAnimObj = ticketAnim;
    m->boosterClaimAnimObj = boosterAnim;
    m->boosterClaimCardText = boosterText;
    m->boosterClaimCardTagText = boosterTagText;
    m->dailyTaskTemplate = DailyTaskCardTemplate();
    m->dailyTaskParentTrans = RT(list);
    // Activation starts the manager, so this must stay the last step of the setup.
    host->SetActive(true);
    return m;
}

}  // namespace DailyTaskPanels
