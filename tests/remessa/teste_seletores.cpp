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

QVariantMap linhaComTodoOVocabulario() {
    QVariantMap l;
    for (const ColunaTitulo& c : kColunasTitulo) {
        QString v;
        switch (c.tipo) {
            case TipoColunaTitulo::Texto:
                v = QStringLiteral("X");
                break;
            case TipoColunaTitulo::Digitos:
            case TipoColunaTitulo::Centavos:
                v = QStringLiteral("1");
                break;
            case TipoColunaTitulo::Inteiro:
            case TipoColunaTitulo::Decimal:
                v = QStringLiteral("0");
                break;
            case TipoColunaTitulo::DataDDMMAA:
                v = QStringLiteral("020625");
                break;
            case TipoColunaTitulo::DataDDMMAAAA:
                v = QStringLiteral("02062025");
                break;
        }
        l.insert(QString::fromLatin1(c.nome), v);
    }
    l["CODIGO_EMPRESA_BANCO"] = "1234567";  // a 7-digit Banco do Brasil agreement
    return l;
}

// What a selector value does: accepted (empty text) or the error box's text.
struct Seletores {
    QString s0, s1, s2, s3;
};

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

QString banco240(const QString& nome) {
    return "Layout \"CNAB240\" não disponível para o Banco " + nome + ".";
}
QString banco(const QString& nome) {
    return "Layout não disponível para o Banco " + nome + ".";
}
QString factoring240(const QString& nome) {
    return "Layout \"CNAB240\" não disponível para a Factoring " + nome + ".";
}
QString factoring(const QString& nome) {
    return "Layout não disponível para a Factoring " + nome + ".";
}

const QMap<QString, Seletores>& tabela() {
    static const QMap<QString, Seletores> t{
        {"bradesco", {kCnab240Bradesco, "", "", kOutrosBradesco}},
        {"cnab240", {"", "", kInformado, kInformado}},
        {"sicoob", {"", "", kInformado, kInformado}},
        {"brasil", {kCnab240Brasil, "", kOutrosBrasil, kOutrosBrasil}},
        {"brasil_cbr641_7pos", {kCnab240Brasil, "", kOutrosBrasil, kOutrosBrasil}},
        {"fidcs_exodus", {kCnab240Exodus, "", kOutrosExodus, kOutrosExodus}},
        {"sifra_bradesco", {kCnab240Bradesco, "", "", kOutrosBradesco}},
        {"bradesco_sacador", {kCnab240Bradesco, "", "", kOutrosBradesco}},
        {"bradesco_sacador_registro7", {kCnab240Bradesco, "", "", kOutrosBradesco}},
        {"qi_quata", {banco240("QI SCD"), "", "", banco("QI SCD")}},
        {"uy3", {banco240("UY3"), "", "", banco("UY3")}},
        {"finaxis", {banco240("Finaxis"), "", "", banco("Finaxis")}},
        {"athena", {banco240("Athena"), "", "", banco("Athena")}},
        {"bradesco_factoring", {kCnab240Bradesco, "", kOutrosBradesco, kOutrosBradesco}},
        {"sulinvest", {kCnab240Bradesco, "", kOutrosBradesco, kOutrosBradesco}},
        {"vale_cred",
         {"Layout \"CNAB240\" não disponível para a factoring Vale Cred.", "",
          "Layout não disponível para a Factoring Vale Cred.",
          "Layout não disponível para a Factoring Vale Cred."}},
        {"sifra_opiniao",
         {banco240("Sifra - Opiniao"), "", kOutrosBradesco, kOutrosBradesco}},
        {"bic", {banco240("BIC"), "", banco("BIC"), banco("BIC")}},
        {"bocombbm", {banco240("Bocom BBM"), "", "", banco("Bocom BBM")}},
        {"intercap", {banco240("INTERCAP"), "", banco("INTERCAP"), banco("INTERCAP")}},
        {"indusval", {banco240("Indusval"), "", banco("Indusval"), banco("Indusval")}},
        {"factoring_na", {factoring240("NA"), "", factoring("NA"), factoring("NA")}},
        {"creditpartners",
         {factoring240("Credit Partners"), "", factoring("Credit Partners"),
          factoring("Credit Partners")}},
        {"kobold", {factoring240("Kobold"), "", factoring("Kobold"), factoring("Kobold")}},
        {"zfac", {factoring240("ZFAC"), "", factoring("ZFAC"), factoring("ZFAC")}},
        {"trend_bank", {banco240("TrendBank"), "", banco("TrendBank"), banco("TrendBank")}},
    };
    return t;
}

}  // namespace

TEST(Seletores, CadaGeradorAceitaOuRecusaComOTextoDoSeuBanco) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("remessa.rem");
    RoteiroMensagens roteiro;
    for (const LayoutRegistrado& l : LayoutsRegistrados()) {
        SCOPED_TRACE(l.nome.toStdString());
        ASSERT_TRUE(tabela().contains(l.nome)) << "gerador sem linha na tabela dos seletores";
        const Seletores& s = tabela()[l.nome];
        const std::string simbolo = std::string(kPrefixoGerador) + l.nome.toStdString();
        auto gera = reinterpret_cast<FnGeraRemessa>(dlsym(RTLD_DEFAULT, simbolo.c_str()));
        ASSERT_NE(gera, nullptr);
        const QString esperados[] = {s.s0, s.s1, s.s2, s.s3};
        for (int seletor = 0; seletor < 4; ++seletor) {
            SCOPED_TRACE(seletor);
            roteiro.limpa();
            auto p = teste::pedido({linhaComTodoOVocabulario()}, arquivo, seletor);
            gera(p);
            const QString& texto = esperados[seletor];
            EXPECT_EQ(l.gerador->seletoresAceitos.contains(seletor), texto.isEmpty());
            if (texto.isEmpty()) {
                EXPECT_TRUE(roteiro.caixas().isEmpty());
                EXPECT_GT(QFileInfo(arquivo).size(), 0);
            } else {
                ASSERT_EQ(roteiro.caixas().size(), 1);
                EXPECT_EQ(roteiro.conta(mtErro, texto), 1)
                    << roteiro.caixas().first().texto.toStdString();
                EXPECT_EQ(QFileInfo(arquivo).size(), 0);
            }
        }
    }
}
