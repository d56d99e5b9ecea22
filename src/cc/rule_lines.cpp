// Rule lines: the components of a list that are long, thin and nearly solid, copied
// into a new list ordered across the lines.

#include <cstdint>

#include "cc/cc_internal.h"

namespace {

constexpr unsigned short kMinRuleLength = 9;
// More than twice as long as thick.
constexpr unsigned int kMinLengthPerThickness = 2;
// Share of the box that must be set, in percent.
constexpr std::uint32_t kMinRuleDensity = 81;
constexpr std::uint32_t kPercent = 100;

// Ascending top (horizontal rules) or left (vertical rules), each new one in front of
// those with an equal value.
constexpr unsigned char kOrderTop = 103;
constexpr unsigned char kOrderLeft = 101;

// True for a component `length` long and `thickness` thick along the rule's axis
// that qualifies as a rule. One without area has no density and never does.
bool is_rule(const _qk_cc& cc, unsigned short length, unsigned short thickness) {
    const std::uint32_t area = std::uint32_t{cc.height} * cc.width;
    return length >= kMinRuleLength && kMinLengthPerThickness * thickness < length && area != 0 &&
           kPercent * cc.pixel_count / area >= kMinRuleDensity;
}

// Deep copies of the selected components. Inserting each copy in list order in front of
// its equals and refreshing after every insertion gives the chain that appending them
// all and re-ordering once gives (the re-ordering is defined as those insertions), and
// the same summary, without a walk and a refresh per copy. Null when none is selected
// or memory runs out.
template <typename Select>
_qk_cc_line* select_rules(_qk_cc_line* list, unsigned char order, Select select) {
    if (!list) return nullptr;
    _qk_cc_line* rules = QKCCLineNew(nullptr);
    if (!rules) return nullptr;
    for (_qk_cc* cc = list->head; cc; cc = cc->next) {
        if (!select(*cc)) continue;
        _qk_cc* copy = QKCCCopy(cc, 1);
        if (!copy) {
            QKCCLineFree(rules);
            return nullptr;
        }
        cc_line_push_tail(rules, copy);
    }
    if (!rules->head) {
        QKCCLineFree(rules);
        return nullptr;
    }
    cc_line_reorder(rules, order);
    cc_line_refresh(rules);
    return rules;
}

}  // namespace

_qk_cc_line* QKCCLineSelectHorizontalLine(_qk_cc_line* list) {
    return select_rules(list, kOrderTop,
                        [](const _qk_cc& cc) { return is_rule(cc, cc.width, cc.height); });
}

_qk_cc_line* QKCCLineSelectVerticalLine(_qk_cc_line* list) {
    return select_rules(list, kOrderLeft,
                        [](const _qk_cc& cc) { return is_rule(cc, cc.height, cc.width); });
}
