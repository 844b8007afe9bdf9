// Every registered generator under selectors 0 to 3: the file it writes, or its bank's error
// box over an empty file. The row carries every column of the titles vocabulary, so a
// generator that reads a column outside it fails here too.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include "cobranca/exportacoes.h"
#include "frame/mensagem.h"
#include "remessa/gerador.h"
#include "remessa/registro.h"
#include "remessa/remessa_teste.h"

using namespace cobranca;

namespace {

// Builds the single title row that the selector test gives to the generators. The loop fills the
// columns from kColunasTitulo with a short value chosen by type, and the assignments after it
// replace those whose value must fit particular layouts. They have to stay after the loop, or it
// would overwrite them.
QVariantMap linhaComTodoOVocabulario() {
    QVariantMap l;
    for (const ColunaTitulo& c : kColunasTitulo) {
        QString v;
        // There is no default branch: a column type without a case here would leave v null and put
        // an empty value in the row.
        switch (c.tipo) {
            case TipoColunaTitulo::Texto:
                v = QStringLiteral("X");
                break;
            case TipoColunaTitulo::Digitos:
            case TipoColunaTitulo::Centavos:
                // One digit fits a numeric field of any width, so the column's own limit does not
                // matter here.
                v = QStringLiteral("1");
                break;
            case TipoColunaTitulo::Inteiro:
            case TipoColunaTitulo::Decimal:
                v = QStringLiteral("0");
                break;
            case TipoColunaTitulo::DataDDMMAA:
            case TipoColunaTitulo::DataDDMMAAouAAAAMMDD:
                // 2 June 2025 as day, month and two-digit year. The column type that also takes
                // the year-first form gets this short form too, so the long one is not exercised
                // by this row.
                v = QStringLiteral("020625");
                break;
            case TipoColunaTitulo::DataDDMMAAAA:
                v = QStringLiteral("02062025");
                break;
        }
        l.insert(QString::fromLatin1(c.nome), v);
    }
    // A 7-digit Banco do Brasil agreement whose value fits the 6-digit company codes too.
    l["CODIGO_EMPRESA_BANCO"] = "0123456";
    // Digits: the layouts that write it write it as a number.
    l["IDENTIFICACAO_EMPRESA_COBRANCA"] = "1";
    // Letters in this column are refused by layouts that write it as a number, santander among
    // them. That error box would make a selector expected to be accepted look refused.
    l["NOSSO_NUMERO"] = "1";
    // One title: its detail is record 2 of header, detail and trailer.
    l["SEQUENCIAL_LINHA"] = "2";
    l["TOTAL_LINHAS"] = "3";
    return l;
}

// The legacy layouts' own datasets and the database's, each with one row of every column
// they read.
void conjuntosProprios(TF_ArquivoRemessaDetalhe& p) {
    // Both legacy rows are added whatever the layout under test, so the caller needs no branch for
    // itau and real. The rows are appended, so calling this twice on one request would give it two
    // of each.
    p.Q_ArquivoItau.acrescenta(teste::linhaLegada(QStringLiteral("itau")));
    p.Q_ArquivoReal.acrescenta(teste::linhaLegada(QStringLiteral("real")));
    p.Q_Parametros.acrescenta({{"RAZAO_SOCIAL", "X"}});
    p.Q_Banco.acrescenta({{"CODIGO_BANCO", "453"}});
}

// What a selector value does: accepted (empty text) or the error box's text.
struct Seletores {
    // The position is the selector: s0 is the outcome for selector 0, s3 for selector 3. The table
    // fills these by order, so swapping two members would silently move texts to other selectors.
    QString s0, s1, s2, s3;
};

// These texts are shared by several rows of the table. They are expected literally, accents, inner
// quotes and final period included, so a reworded message in a generator has to be changed here as
// well.
const QString kCnab240Bradesco = "Layout \"CNAB240\" não disponível para o Banco Bradesco.";
const QString kOutrosBradesco = "Layout não disponível para o Banco Bradesco.";
const QString kInformado = "Layout não disponível para o Banco informado.";
const QString kCnab240Brasil = "Layout \"CNAB240\" não disponível para o Banco do Brasil.";
const QString kOutrosBrasil = "Layout não disponível para o Banco do Brasil.";
const QString kCnab240Exodus =
    "Layout \"CNAB240\" não disponível para o Banco do Brasil utilizando a Factoring FIDCS "
    "EXODUS.";
const QString kOutrosExodus =
    "Layout não disponível para o Banco do Brasil com a utilização da Factoring FIDCS EXODUS.";

const QString kCnab240Itau = "Layout \"CNAB240\" não disponível para o Banco Itaú.";
const QString kOutrosItau = "Layout não disponível para o Banco Itaú.";
const QString kCnab240Informado = "Layout \"CNAB240\" não disponível para o Banco informado.";

// Only selector 1, and the bank's name in both texts.
Seletores banco(const QString& nome) {
    // The argument carries the word Banco itself, which lets names such as "Banco do Nordeste"
    // read correctly. For "Banco Fibra" selector 0 expects the CNAB240 text with that name,
    // selector 1 expects a file, and 2 and 3 share the general text.
    const QString outros = "Layout não disponível para o " + nome + ".";
    return {"Layout \"CNAB240\" não disponível para o " + nome + ".", "", outros, outros};
}

// Selectors 1 and 2, and the bank's name in the texts of the others.
Seletores bancoCom444(const QString& nome) {
    const QString outros = "Layout não disponível para o " + nome + ".";
    // Differs from banco() in the third value: empty, so selector 2 must produce a file and only 0
    // and 3 are refused.
    return {"Layout \"CNAB240\" não disponível para o " + nome + ".", "", "", outros};
}

// Adds the word Banco before the name, unlike banco(): pass "UY3", not "Banco UY3", or the word
// comes out twice.
QString cnab240Banco(const QString& nome) {
    return "Layout \"CNAB240\" não disponível para o Banco " + nome + ".";
}
QString outrosBanco(const QString& nome) {
    return "Layout não disponível para o Banco " + nome + ".";
}
// Uses the feminine article and a capital F in Factoring. The vale_cred row spells its texts out
// because its selector 0 message has a lowercase f.
QString factoring240(const QString& nome) {
    return "Layout \"CNAB240\" não disponível para a Factoring " + nome + ".";
}
QString factoring(const QString& nome) {
    return "Layout não disponível para a Factoring " + nome + ".";
}

// Expected outcome by layout name, written by hand rather than derived from seletoresAceitos, so
// that the test compares two independent statements. The test walks the registry and looks names
// up here: a registered layout without a row fails, but a row whose layout is not registered goes
// unnoticed.
const QMap<QString, Seletores>& tabela() {
    // Built on the first call, from inside the test, when the namespace constants it copies are
    // already initialised. QMap keeps one value per key, so a layout listed twice would silently
    // lose one of its rows.
    static const QMap<QString, Seletores> t{
        {"bradesco", {kCnab240Bradesco, "", "", kOutrosBradesco}},
        {"cnab240", {"", "", kInformado, kInformado}},
        {"sicoob", {"", "", kInformado, kInformado}},
        {"brasil", {kCnab240Brasil, "", kOutrosBrasil, kOutrosBrasil}},
        {"brasil_cbr641_7pos", {kCnab240Brasil, "", kOutrosBrasil, kOutrosBrasil}},
        {"fidcs_exodus", {kCnab240Exodus, "", kOutrosExodus, kOutrosExodus}},
        {"fibra", banco("Banco Fibra")},
        {"fibra_v3", banco("Banco Fibra")},
        {"fibra_v4", banco("Banco Fibra")},
        {"fibra_v5", banco("Banco Fibra")},
        {"industrial_brasil", banco("Banco Industrial do Brasil")},
        {"industrial_brasilv2", banco("Banco Industrial do Brasil")},
        {"industrial_brasilv3", banco("Banco Industrial do Brasil")},
        {"pine", banco("Banco Pine S/A")},
        {"voiter",
         {"Layout \"CNAB240\" não disponível para o Banco Voiter.", "",
          "Layout \"CNAB444\" não disponível para o Banco Voiter.",
          "Layout não disponível para o Banco Voiter."}},
        {"abc_brasil", banco("Banco ABC Brasil")},
        {"abc_brasilv2", banco("Banco ABC Brasil")},
        {"votorantim", banco("Banco Votorantim")},
        {"banconordeste", banco("Banco do Nordeste")},
        {"rendimento", banco("Banco Rendimento")},
        {"rendimento_v2", banco("Banco Rendimento")},
        {"caixa", banco("Banco Caixa")},
        {"caixav2", banco("Banco Caixa")},
        {"sicredi", banco("Banco Sicredi")},
        {"sicrediv1", banco("Banco Sicredi")},
        {"banestes", banco("Banco Banestes")},
        {"paulista", banco("Banco Paulista")},
        {"itau_jan00", {kCnab240Itau, "", "", kOutrosItau}},
        {"ubspactual", {kCnab240Itau, "", kOutrosItau, kOutrosItau}},
        {"itau", {"", "", "", ""}},  // no selector read
        {"correspondente_autbank", {kCnab240Informado, "", kInformado, kInformado}},
        {"unibanco", banco("Banco Unibanco")},
        {"citibank", banco("Banco CitiBank")},
        {"hsbc", banco("Banco HSBC")},
        {"real", {"", "", "", ""}},  // no selector read
        {"rural", banco("Banco Rural")},
        {"santander", banco("Banco Santander Banespa")},
        {"santanderV2_0", banco("Banco Santander Banespa")},
        {"banespa", banco("Banco Santander Banespa")},
        {"safra", banco("Banco Safra")},
        {"safrav1", banco("Banco Safra")},
        {"safrav2", banco("Banco Safra")},
        {"safrav3", banco("Banco Safra")},
        {"daycoval", banco("Banco Daycoval")},
        {"daycovalv1", banco("Banco Daycoval")},
        {"daycoval_102018", banco("Banco Daycoval")},
        {"daycovalv2", banco("Banco Daycoval")},
        {"sofisa", bancoCom444("Banco Sofisa")},
        {"sofisav2", bancoCom444("Banco Sofisa")},
        {"sofisav2_sacador", bancoCom444("Banco Sofisa")},
        {"sofisav3_sacador", bancoCom444("Banco Sofisa")},
        {"prosper", banco("Banco Prosper")},
        {"cruzeirodosul", banco("Banco Cruzeiro do Sul")},
        {"sifra_bradesco", {kCnab240Bradesco, "", "", kOutrosBradesco}},
        {"bradesco_sacador", {kCnab240Bradesco, "", "", kOutrosBradesco}},
        {"bradesco_sacador_registro7", {kCnab240Bradesco, "", "", kOutrosBradesco}},
        {"qi_quata", {cnab240Banco("QI SCD"), "", "", outrosBanco("QI SCD")}},
        {"uy3", {cnab240Banco("UY3"), "", "", outrosBanco("UY3")}},
        {"finaxis", {cnab240Banco("Finaxis"), "", "", outrosBanco("Finaxis")}},
        {"athena", {cnab240Banco("Athena"), "", "", outrosBanco("Athena")}},
        {"bradesco_factoring", {kCnab240Bradesco, "", kOutrosBradesco, kOutrosBradesco}},
        {"sulinvest", {kCnab240Bradesco, "", kOutrosBradesco, kOutrosBradesco}},
        {"vale_cred",
         {"Layout \"CNAB240\" não disponível para a factoring Vale Cred.", "",
          "Layout não disponível para a Factoring Vale Cred.",
          "Layout não disponível para a Factoring Vale Cred."}},
        {"sifra_opiniao",
         {cnab240Banco("Sifra - Opiniao"), "", kOutrosBradesco, kOutrosBradesco}},
        {"bic", {cnab240Banco("BIC"), "", outrosBanco("BIC"), outrosBanco("BIC")}},
        {"bocombbm", {cnab240Banco("Bocom BBM"), "", "", outrosBanco("Bocom BBM")}},
        {"intercap", {cnab240Banco("INTERCAP"), "", outrosBanco("INTERCAP"), outrosBanco("INTERCAP")}},
        {"indusval", {cnab240Banco("Indusval"), "", outrosBanco("Indusval"), outrosBanco("Indusval")}},
        {"factoring_na", {factoring240("NA"), "", factoring("NA"), factoring("NA")}},
        {"creditpartners",
         {factoring240("Credit Partners"), "", factoring("Credit Partners"),
          factoring("Credit Partners")}},
        {"kobold", {factoring240("Kobold"), "", factoring("Kobold"), factoring("Kobold")}},
        {"zfac", {factoring240("ZFAC"), "", factoring("ZFAC"), factoring("ZFAC")}},
        {"trend_bank", {cnab240Banco("TrendBank"), "", outrosBanco("TrendBank"), outrosBanco("TrendBank")}},
    };
    return t;
}

}  // namespace

// Runs each registered layout four times, once per selector, and checks three things against the
// table: the selectors the registry declares as accepted, the message boxes raised and the size of
// the file. For sofisa, 1 and 2 must be in seletoresAceitos and leave a file, while 0 and 3 must
// be absent from it and raise one error box.
TEST(Seletores, CadaGeradorAceitaOuRecusaComOTextoDoSeuBanco) {
    QTemporaryDir pasta;
    // All runs write to this same path, so a refused run usually finds the file of an earlier
    // accepted one and has to leave it empty.
    const QString arquivo = pasta.filePath("remessa.rem");
    RoteiroMensagens roteiro;
    for (const LayoutRegistrado& l : LayoutsRegistrados()) {
        SCOPED_TRACE(l.nome.toStdString());
        // Must come before the lookup: on a const QMap a missing key yields a default value, four
        // empty texts, which would read as a layout that accepts every selector. A failed ASSERT
        // ends the whole test, so the layouts after it are not run.
        ASSERT_TRUE(tabela().contains(l.nome)) << "gerador sem linha na tabela dos seletores";
        const Seletores& s = tabela()[l.nome];
        const std::string simbolo = std::string(kPrefixoGerador) + l.nome.toStdString();
        // dlsym returns an untyped pointer, so the compiler cannot check that the export really
        // has the FnGeraRemessa signature. A change to that type must reach the exports too.
        auto gera = reinterpret_cast<FnGeraRemessa>(dlsym(RTLD_DEFAULT, simbolo.c_str()));
        ASSERT_NE(gera, nullptr);
        const QString esperados[] = {s.s0, s.s1, s.s2, s.s3};
        for (int seletor = 0; seletor < 4; ++seletor) {
            SCOPED_TRACE(seletor);
            // Boxes from the previous run would otherwise be counted in this one and break both
            // the empty and the exactly-one checks.
            roteiro.limpa();
            // A new request for each run, so the rows appended by conjuntosProprios do not pile up
            // from one selector to the next.
            auto p = teste::pedido({linhaComTodoOVocabulario()}, arquivo, seletor);
            conjuntosProprios(p);
            gera(p);
            const QString& texto = esperados[seletor];
            // An empty list: the layout does not read the selector at all.
            EXPECT_EQ(l.gerador->seletoresAceitos.isEmpty() ||
                          l.gerador->seletoresAceitos.contains(seletor),
                      texto.isEmpty());
            if (texto.isEmpty()) {
                EXPECT_TRUE(roteiro.caixas().isEmpty());
                // Only the presence of content is checked here, not the records themselves.
                EXPECT_GT(QFileInfo(arquivo).size(), 0);
            } else {
                // ASSERT rather than EXPECT, because the failure message below reads the first box
                // and there must be one.
                ASSERT_EQ(roteiro.caixas().size(), 1);
                EXPECT_EQ(roteiro.conta(mtErro, texto), 1)
                    << roteiro.caixas().first().texto.toStdString();
                // QFileInfo also gives size 0 for a file that does not exist, so this accepts both
                // an emptied file and none at all.
                EXPECT_EQ(QFileInfo(arquivo).size(), 0);
            }
        }
    }
}
