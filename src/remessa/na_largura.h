#pragma once

#include "remessa/registro.h"

namespace cobranca {

// The record with every filled field (zeros or blanks to the width) taking at most its width:
// a value longer than its field keeps its first characters instead of pushing the rest of the
// record out of place.
inline Registro NaLargura(Registro r) {
    for (Campo& c : r.campos) {
        Montagem& m = c.montagem;
        if (m.forma != Montagem::Forma::Z && m.forma != Montagem::Forma::S) continue;
        if (m.ultimos > 0 && m.ultimos <= c.largura()) continue;  // already its last n
        if (m.primeiros == 0 || m.primeiros > c.largura()) m.primeiros = c.largura();
    }
    return r;
}

}  // namespace cobranca
