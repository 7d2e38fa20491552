// The four games' animation files, built from the same description the players read.
#include "assetgen.h"

#include "services/animation/animationfilebuilder.h"

namespace {

template <class G>
void writeAnimation(assetgen::Writer &writer)
{
    writer.bytes(QString(G::animationFile).mid(QStringLiteral("assets/").size()),
                 tarvo::anim::build::animationDocument<G>().toJson(QJsonDocument::Compact));
}

const assetgen::Registration animations([](assetgen::Writer &writer) {
    writeAnimation<tarvo::Game1>(writer);
    writeAnimation<tarvo::Game2>(writer);
    writeAnimation<tarvo::Game3>(writer);
    writeAnimation<tarvo::Game4>(writer);
});

} // namespace
