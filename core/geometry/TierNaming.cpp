// Standard tier names (PF, G, P, C, T) and the pavilion-first tier order.
#include <cstdio>

#include "core/model/AngleConvention.h"
#include "core/model/Design.h"

void Design::nameAndOrderTiers()
{
    std::vector<Tier> ordered;
    ordered.reserve(tiers.size());
    char text[32];

    // Pavilion side first, in its previous order; preform tiers count on their own.
    int preform = 1, girdle = 1, pavilion = 1;
    for (Tier& tier : tiers) {
        if (!isPavilionSide(tier.angle))
            continue;
        if (tier.guide)
            std::snprintf(text, sizeof text, "PF%d", preform++);
        else if (tier.angle > 89.99 && tier.angle < 90.01)
            std::snprintf(text, sizeof text, "G%d", girdle++);
        else
            std::snprintf(text, sizeof text, "P%d", pavilion++);
        tier.setName(text);
        ordered.push_back(std::move(tier));
    }

    // Then the crown side; guide tiers there get crown names too.
    int crown = 1;
    for (Tier& tier : tiers) {
        if (isPavilionSide(tier.angle))
            continue;
        if (tier.angle > -0.01 && tier.angle < 0.01)
            std::snprintf(text, sizeof text, "T");
        else
            std::snprintf(text, sizeof text, "C%d", crown++);
        tier.setName(text);
        ordered.push_back(std::move(tier));
    }

    tiers.swap(ordered);
    renumberTiers();
}
