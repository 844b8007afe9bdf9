// Returns of the funds, factoring companies and small banks: Bradesco's file with each
// party's changes, and the factoring layouts with positions of their own. Records are built
// from each party's positions; expected values are worked out from the same tables.
#include <gtest/gtest.h>

#include <QDate>
#include <QSqlRecord>

#include "frame/consulta.h"
#include "retorno/importa_retorno_bradesco_variantes.h"
#include "retorno_teste.h"

using namespace cobranca;

namespace {

using Posicoes = QList<QPair<int, QString>>;

// One fixture builder for every layout here: the record type at 1, the values at their
// positions, the sequence at 395.
QString detalhe(const Posicoes& valores, const QString& sequencia = "000002") {
    QString r = teste::registro({{1, "1"}, {395, sequencia}});
    // Positions are 1-based as in the layout tables, hence the - 1. Pairs are written in list
    // order and a later one overwrites what it overlaps, so the order of a list is part of the
    // fixture: {21, 17 digits} followed by {24, "456789"} leaves 456789 at 24-29 and the longer
    // text around it.
    for (const auto& [de, texto] : valores) r.replace(de - 1, texto.size(), texto);
    return r;
}

QString cabecalho(const Posicoes& valores = {}) {
    QString r = teste::registro({{1, "02RETORNO01COBRANCA"}, {395, "000001"}});
    for (const auto& [de, texto] : valores) r.replace(de - 1, texto.size(), texto);
    return r;
}

QString trailer() {
    return teste::registro({{1, "9"}, {395, "999999"}});
}

// Reads one detail through the named layout with no database: header, detail and trailer are
// joined into bytes and analysed, and the one parsed line is handed back. gtest's ASSERT macros
// return without a value and don't compile in a function that returns something, so EXPECT records
// the failure and an empty LinhaLida goes back.
const LinhaLida lida(const char* leiaute, const QString& linha, const Posicoes& cab = {}) {
    const LeiauteRetorno* l = LeiauteRetornoPorNome(QString::fromLatin1(leiaute));
    EXPECT_NE(l, nullptr) << leiaute;
    if (!l) return {};
    const QByteArray bytes = (cabecalho(cab) + "\r\n" + linha + "\r\n" + trailer() + "\r\n").toLatin1();
    ArquivoLido a = AnalisaRetorno(*l, bytes);
    EXPECT_TRUE(a.recusa.isEmpty()) << a.recusa.toStdString();
    EXPECT_TRUE(a.descartadas.isEmpty());
    EXPECT_EQ(a.linhas.size(), 1u);
    return a.linhas.empty() ? LinhaLida{} : a.linhas.front();
}

}  // namespace

// Where each layout reads what it reads, from one record that holds a different value at
// each candidate position.
TEST(RetornoVariantes, CadaLeiauteLeSuasPosicoes) {
    // Many of these ranges overlap, and the expected values are what is left after all the writes
    // in order. From 18 to 37 the record ends up as IDS, 000, 456789 and eight zeros:
    // sifra_opiniao gets IDS00045678 from 18-28, qi_quata 00045678900000000 from 21-37 and kobold
    // 04567890 from 23-30. Adding, moving or reordering an entry can change the result of a layout
    // that seems unrelated to it.
    const Posicoes comum = {
        {18, "IDSIFRA0001"}, {21, "00090123400123455"}, {24, "456789"}, {31, "0000000010"},
        {38, "0000000010000000000001001"}, {63, "NN6379XXXXXXXXXXX"}, {71, "071082000123"},
        {101, "25"}, {109, "06"}, {111, "150125"}, {117, "NF1001-1  "}, {127, "SIFRANOSSO00127"},
        {147, "100125"}, {176, "0000000000250"}, {189, "000004242"}, {227, "0000000000300"},
        {240, "00000000004000"}, {254, "0000000012000"}, {279, "170125"}, {296, "160125"},
        {302, "0003"}, {319, "08"}, {367, "0304"}, {378, "0102"}};
    struct Caso {
        const char* leiaute;
        const char* coluna;
        // The QVariant's type also chooses the comparison in the loop: 2.50 is compared as a
        // double, 25 as an int, a QDate as a date and a literal as text. Writing 40 in place of
        // 40.00 would compare whole numbers and hide a wrong fraction.
        QVariant esperado;
    };
    // After the writes, 63-82 holds NN6379XX071082000123: votorantim takes ten characters from 63,
    // factoring_na and creditpartners seventeen, athena eleven from 71 and bocombbm twelve.
    // Kobold's seu número is 139-148: the 127 that ends the text written at 127, five blanks, and
    // the 10 that starts the date at 147. Trend_bank's runs from 31 to 62.
    const Caso casos[] = {
        {"athena", "NOSSO_NUMERO", "07108200012"},
        {"bocombbm", "NOSSO_NUMERO", "071082000123"},
        {"sifra_opiniao", "NOSSO_NUMERO", "SIFRANOSSO00127"},
        {"sifra_opiniao", "identificacao", "IDS00045678"},
        {"factoring_na", "NOSSO_NUMERO", "NN6379XX071082000"},
        {"factoring_na", "VALOR_DESPESA", 2.50},
        {"qi_quata", "identificacao", "00045678900000000"},
        {"votorantim", "CODIGO_OCORRENCIA", 25},
        {"votorantim", "NOSSO_NUMERO", "NN6379XX07"},
        {"votorantim", "motivos", "0304"},
        {"kobold", "SEU_NUMERO", "127     10"},
        {"kobold", "identificacao", "04567890"},
        {"kobold", "motivos", "0003"},
        {"kobold", "DATA_CREDITO", QDate(2025, 1, 17)},
        {"trend_bank", "SEU_NUMERO", "00000000000000010000000000001001"},
        {"trend_bank", "textoOcorrencia", "06"},
        {"creditpartners", "CODIGO_EMPRESA_BANCO", 456789},
        {"creditpartners", "NOSSO_NUMERO", "NN6379XX071082000"},
        {"creditpartners", "NUMERO_TITULO", "NF1001-1"},
        {"creditpartners", "DATA_VENCIMENTO", QDate(2025, 1, 10)},
        {"creditpartners", "IDENTIFICADOR_TITULO_BANCO", "000004242"},
        {"creditpartners", "VALOR_DESCONTO", 40.00},
        {"creditpartners", "DATA_CREDITO", QDate(2025, 1, 16)},
        {"creditpartners", "motivos", "0102"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.leiaute) + " " + c.coluna);
        const LinhaLida l = lida(c.leiaute, detalhe(comum));
        QVariant v = l.valor(QString::fromLatin1(c.coluna));
        if (c.esperado.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(v.toDouble(), c.esperado.toDouble());
        else if (c.esperado.typeId() == QMetaType::Int)
            EXPECT_EQ(v.toInt(), c.esperado.toInt());
        else if (c.esperado.typeId() == QMetaType::QDate)
            EXPECT_EQ(v.toDate(), c.esperado.toDate());
        else
            EXPECT_EQ(v.toString(), c.esperado.toString());
    }
    // Sifra/Opinião does not read the expenses; its header credit date is at 126-131.
    const LinhaLida sifra = lida("sifra_opiniao", detalhe(comum), {{126, "200125"}});
    EXPECT_FALSE(sifra.colunas.contains("VALOR_DESPESA"));
    EXPECT_EQ(sifra.valor("creditoCabecalho").toDate(), QDate(2025, 1, 20));
    // factoring_na has its header date at 296, the same position as the detail's credit date. The
    // 21st in the header against the 16th in the detail shows which record was read.
    EXPECT_EQ(lida("factoring_na", detalhe(comum), {{296, "210125"}}).valor("creditoCabecalho").toDate(),
              QDate(2025, 1, 21));
}

// The same code means different things, or nothing, depending on the occurrence, so a lookup needs
// both: 06 gives an empty text under 3 and Nosso Número Inválido under 39.
TEST(RetornoVariantes, MotivosDeCadaParte) {
    const TabelaMotivos& na = MotivosFactoringNa();
    EXPECT_EQ(na.descreve(3, u"06"), QStringLiteral(""));
    EXPECT_EQ(na.descreve(39, u"06"), QStringLiteral("Nosso Número Inválido"));
    // descreve takes the reason field as a run of two-digit codes and joins their texts: 0132 is
    // read as 01 and 32.
    EXPECT_EQ(na.descreve(3, u"0132"), QStringLiteral("CEP Inválido, DANFE Inválido"));
    EXPECT_EQ(na.descreve(39, u"34"), QStringLiteral("Instrução não Autorizada pela Agência Bancária"));
    EXPECT_TRUE(na.repetidos().isEmpty());
    EXPECT_EQ(MotivosFinaxis().descricao(27, u"42"),
              QStringLiteral("Código para baixa/devolução via Telefinaxis inválido"));
    EXPECT_EQ(MotivosFinaxis().descricao(32, u"28"), QStringLiteral("Código de desconto via TeleFinaxis inválido"));
    EXPECT_EQ(MotivosFinaxis().descricao(32, u"86"), QStringLiteral("Seu número inválido"));
    EXPECT_EQ(MotivosCreditPartners().descreve(75, u"5354"), QStringLiteral("Título Recomprado, Título Faturizado"));
    EXPECT_EQ(MotivosCreditPartners().descreve(5, u"62"), QStringLiteral("Baixa por ter sido Recomprado"));

    // Votorantim's field is read in two ways. Under occurrence 25, 1339 is one four-digit code
    // with one text; under 3, 0304 gives two texts, and a comma and a space follow both, the last
    // one included. The blanks around 1156 do not stop it from matching.
    EXPECT_EQ(MotivosVotorantim(25, u"1339"), QStringLiteral("NÃO RECEBEU A MERCADORIA"));
    EXPECT_EQ(MotivosVotorantim(3, u"0304"),
              QStringLiteral("NÃO FOI POSSÍVEL ATRIBUIR A AGÊNCIA PELO CEP OU CEP INVÁLIDO, "
                             "ESTADO SIGLA DO ESTADO INVÁLIDA, "));
    EXPECT_EQ(MotivosVotorantim(57, u"  1156  "), QStringLiteral("NÃO PROTESTAR"));
    // The tabs, and the asterisk after the text for 9011, belong to the expected strings, since
    // QString equality compares every character. An unknown code such as 7777 gives an empty text.
    EXPECT_EQ(MotivoKobold(u"0003"), QStringLiteral("\tCódigo de ocorrência inválido"));
    EXPECT_EQ(MotivoKobold(u"0002"), QStringLiteral("Código do registro de detalhe inválido"));
    EXPECT_EQ(MotivoKobold(u"0039"), QStringLiteral(" \tPedido de protesto não permitido para o título"));
    EXPECT_EQ(MotivoKobold(u"9011"), QStringLiteral("\tRegistro inválido * "));
    EXPECT_EQ(MotivoKobold(u"7777"), QStringLiteral(""));
    EXPECT_EQ(MotivoTrendBank(u"06", u"0000"), QStringLiteral(""));
    EXPECT_EQ(MotivoTrendBank(u"03", u"0000"), QStringLiteral("Instrução Aprovada"));
    EXPECT_EQ(MotivoTrendBank(u"32", u"0109"), QStringLiteral("Códido do registro de detalhe inválido"));
}

// Through the import by name, on both backends.
class RetornoVariantesBanco : public teste::RetornoTeste {
  protected:
    void SetUp() override {
        // The base SetUp has to come first, because the update changes ledger rows that it puts
        // there.
        RetornoTeste::SetUp();
        // 1011 carries identifier 5555; 1008 and 1010 share 6666.
        executa("UPDATE KORVA_FIN.TITULO_RECEBER SET IDENTIFICADOR_TITULO_BANCO = 6666 "
                "WHERE SEQUENCIAL_TITULO_RECEBER IN (1008, 1010)");
        novoRetorno(237, 12345);
    }

    // The importer is chosen by the name stored on bank 237, so the update has to come before
    // importa. The header's date at 380 is the 17th, a day no test using this method expects, so
    // it would show if it were taken in place of a detail's date. Callers check the row count
    // before they index the result.
    std::vector<QSqlRecord> importaCom(const QString& importador, const QStringList& detalhes) {
        executa("UPDATE KORVA_FIN.BANCO SET RETORNO_COBRANCA_ELETRONICA = '" + importador +
                "' WHERE CODIGO_BANCO = 237");
        QStringList linhas{cabecalho({{380, "170125"}})};
        linhas << detalhes << trailer();
        EXPECT_TRUE(importa(arquivo("CB150101.RET", linhas))) << importador.toStdString();
        // LINHA order makes row i belong to detail i, which the callers rely on.
        Consulta q("SELECT * FROM KORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :r "
                   "ORDER BY LINHA");
        q.bind("r", importacao->SequencialRetorno()).executa();
        std::vector<QSqlRecord> r;
        while (q.proxima()) r.push_back(q.registro());
        return r;
    }
};

// The details carry no seu número at 38, so the identifier at 189 is what leads to the title. 5555
// finds 1011. 9999 matches nothing, and its row is still staged, with a missing title that reads
// as 0 here. 6666 is on 1008 and 1010, and the lower number is expected.
TEST_P(RetornoVariantesBanco, CreditPartnersLocalizaPeloIdentificador) {
    struct Caso {
        const char* identificador;
        qint64 titulo;
    };
    const Caso casos[] = {{"000005555", 1011}, {"000009999", 0}, {"000006666", 1008}};
    QStringList detalhes;
    int sequencia = 2;
    for (const Caso& c : casos)
        detalhes << detalhe({{109, "05"}, {111, "150125"}, {189, c.identificador},
                             {254, "0000000005000"}, {296, "160125"}, {378, "62"}},
                            QString::number(sequencia++).rightJustified(6, '0'));
    const auto linhas = importaCom("ex_importa_retorno_cobranca_creditpartners", detalhes);
    ASSERT_EQ(linhas.size(), std::size(casos));
    for (size_t i = 0; i < linhas.size(); ++i) {
        SCOPED_TRACE(casos[i].identificador);
        EXPECT_EQ(linhas[i].value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), casos[i].titulo);
        EXPECT_EQ(linhas[i].value("MOTIVO_REJEICAO").toString(), "Baixa por ter sido Recomprado");
        EXPECT_EQ(linhas[i].value("EXECUTA_MOV_BANCARIO").toInt(), 1);
        EXPECT_EQ(linhas[i].value("EXECUTA_RET_INSTRUCAO").toInt(), 1);
        EXPECT_TRUE(linhas[i].value("DATA_OPERACAO").isNull());
        EXPECT_EQ(linhas[i].value("DATA_CREDITO").toDate(), QDate(2025, 1, 16));
    }
}

// The expense at 176 is 2.50 while 189 holds 1.00, so reading the wrong field would show in
// VALOR_DESPESA. Reason 06 is sent with 03 and again with 39, and the stored text has to follow
// the occurrence as it does in the table.
TEST_P(RetornoVariantesBanco, FactoringNaMotivosDatasEMovimento) {
    const auto linhas = importaCom(
        "ex_importa_retorno_cobranca_factoring_na",
        {detalhe({{38, "0000000010000000000001001"}, {109, "03"}, {111, "150125"},
                  {176, "0000000000250"}, {189, "0000000000100"}, {296, "000000"}, {319, "06"}},
                 "000002"),
         detalhe({{38, "0000000010000000000001001"}, {109, "39"}, {111, "150125"},
                  {296, "160125"}, {319, "06"}},
                 "000003"),
         detalhe({{38, "0000000010000000000001001"}, {109, "53"}, {111, "150125"}}, "000004")});
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[0].value("MOTIVO_REJEICAO").toString(), "");
    EXPECT_EQ(linhas[1].value("MOTIVO_REJEICAO").toString(), QStringLiteral("Nosso Número Inválido"));
    EXPECT_DOUBLE_EQ(linhas[0].value("VALOR_DESPESA").toDouble(), 2.50);
    // 296-301 zeros: the occurrence date; blank: the header's date (296-301 of the header).
    EXPECT_EQ(linhas[0].value("DATA_CREDITO").toDate(), QDate(2025, 1, 15));
    EXPECT_EQ(linhas[1].value("DATA_CREDITO").toDate(), QDate(2025, 1, 16));
    for (const auto& l : linhas) EXPECT_TRUE(l.value("DATA_OPERACAO").isNull());
    // 03 leaves the bank account alone and 53 moves it. The title 1001 comes from the fifteen
    // digits at 48-62, after the account key at 38-47.
    EXPECT_EQ(linhas[0].value("EXECUTA_MOV_BANCARIO").toInt(), 0);
    EXPECT_EQ(linhas[2].value("EXECUTA_MOV_BANCARIO").toInt(), 1);
    EXPECT_EQ(linhas[2].value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 1001);
}

// The same two details go through three importers, because the list of occurrences that move the
// bank belongs to the importer: 92 moves it for sulinvest and not for athena. The three imports
// share the registration made in SetUp, yet each must return exactly two rows, so those of the
// import before must not turn up in the next result.
TEST_P(RetornoVariantesBanco, OcorrenciasQueMovimentamOBanco) {
    const QString d92 =
        detalhe({{38, "0000000010000000000001001"}, {109, "92"}, {111, "150125"},
                 {176, "0000000000250"}, {296, "160125"}});
    const QString d06 =
        detalhe({{38, "0000000010000000000001001"}, {109, "06"}, {111, "150125"},
                 {176, "0000000000250"}, {296, "160125"}}, "000003");
    const auto sul = importaCom("ex_importa_retorno_cobranca_sulinvest", {d92, d06});
    ASSERT_EQ(sul.size(), 2u);
    EXPECT_EQ(sul[0].value("EXECUTA_MOV_BANCARIO").toInt(), 1);
    EXPECT_TRUE(sul[0].value("DATA_OPERACAO").isNull());
    const auto athena = importaCom("ex_importa_retorno_cobranca_athena", {d92, d06});
    ASSERT_EQ(athena.size(), 2u);
    EXPECT_EQ(athena[0].value("EXECUTA_MOV_BANCARIO").toInt(), 0);
    EXPECT_EQ(athena[1].value("EXECUTA_MOV_BANCARIO").toInt(), 1);
    EXPECT_EQ(athena[1].value("DATA_OPERACAO").toDate(), QDate(2025, 1, 15));
    EXPECT_EQ(athena[1].value("SEQUENCIAL_CONTA_CORRENTE").toLongLong(), 10);
    const auto red = importaCom("ex_importa_retorno_RedFactoring", {d92, d06});
    ASSERT_EQ(red.size(), 2u);
    EXPECT_EQ(red[1].value("EXECUTA_MOV_BANCARIO").toInt(), 1);
    // The detail has the 16th at 296 and its occurrence is on the 15th: for RedFactoring the
    // occurrence date is the one expected as credit date.
    EXPECT_EQ(red[1].value("DATA_CREDITO").toDate(), QDate(2025, 1, 15));
}

// Here the account key is at 31-40 and the title key at 41-55, seven positions before where the
// other tests' details have them. The paid value starts at 253, so 0000000030000 gives 300.00.
// Reason 0000 stays silent for 06 and becomes a text for 03.
TEST_P(RetornoVariantesBanco, TrendBankTituloDoArquivo) {
    const auto linhas = importaCom(
        "ex_importa_retorno_cobranca_trend_bank",
        {detalhe({{31, "0000000010"}, {41, "000000000001003"}, {109, "06"}, {111, "150125"},
                  {253, "0000000030000"}, {279, "160125"}, {302, "0000"}}),
         detalhe({{31, "0000000010"}, {41, "000000000001002"}, {109, "03"}, {111, "150125"},
                  {302, "0000"}},
                 "000003")});
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 1003);
    EXPECT_EQ(linhas[0].value("MOTIVO_REJEICAO").toString(), "");
    EXPECT_EQ(linhas[0].value("EXECUTA_MOV_BANCARIO").toInt(), 1);
    EXPECT_DOUBLE_EQ(linhas[0].value("VALOR_PAGO").toDouble(), 300.00);
    EXPECT_EQ(linhas[0].value("DATA_CREDITO").toDate(), QDate(2025, 1, 16));
    EXPECT_EQ(linhas[1].value("SEQUENCIAL_TITULO_RECEBER").toLongLong(), 1002);
    EXPECT_EQ(linhas[1].value("MOTIVO_REJEICAO").toString(), QStringLiteral("Instrução Aprovada"));
    EXPECT_TRUE(linhas[1].value("CODIGO_EMPRESA_BANCO").isNull());
}

// gtest instantiates all TEST_P bodies of the suite, those defined after this line too, so the
// test below also runs on the backends.
INSTANCIA_BACKENDS(RetornoVariantesBanco);

// A name outside the bank's prefixes is refused in the words of each party; item 0 is refused
// with the layout alert and items the layout does not read say nothing.
TEST_P(RetornoVariantesBanco, NomeForaDoPadraoELayoutsRecusados) {
    const QString verifique =
        QStringLiteral("\rVerifique os prefixos e extensões de retorno, cadastrados no Banco.");
    struct Caso {
        const char* importador;
        QString nome;
        QString alerta;
        // A name that passes the prefix check, so that the outcome depends on the item alone.
        // Kobold replaces the default with a name that starts with IT.
        QString nomeBom = QStringLiteral("CB150101.RET");
    };
    const Caso casos[] = {
        {"ex_importa_retorno_cobranca_vale_cred",
         QStringLiteral("Nome do arquivo fora do padrão para o Factoring ValeCred.") + verifique,
         QStringLiteral("Layout \"CNAB240\" não disponível para a ValeCred.")},
        {"ex_importa_retorno_cobranca_trend_bank",
         QStringLiteral("Nome do arquivo fora do padrão para a Factoring TrendBank.") + verifique,
         QStringLiteral("Layout \"CNAB240\" não disponível para a Factoring TrendBank.")},
        {"ex_importa_retorno_cobranca_athena",
         QStringLiteral("Nome do arquivo fora do padrão para o Banco Athena.") + verifique,
         QStringLiteral("Layout \"CNAB240\" não disponível para o Athena.")},
        {"ex_importa_retorno_cobranca_creditpartners",
         QStringLiteral("Nome do arquivo fora do padrão para o Banco Bradesco.") + verifique,
         QStringLiteral("Layout \"CNAB240\" não disponível para o Bradesco.")},
        {"ex_importa_retorno_cobranca_kobold",
         QStringLiteral("Nome do arquivo fora do padrão para o Banco Itaú .\rVerifique os "
                        "prefixos e extensões de retorno, cadastrados no Banco ou na Conta."),
         QStringLiteral("Layout \"CNAB240\" não disponível para o Kobold."),
         QStringLiteral("IT150101.RET")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.importador);
        executa(QStringLiteral("UPDATE KORVA_FIN.BANCO SET RETORNO_COBRANCA_ELETRONICA = '%1' "
                               "WHERE CODIGO_BANCO = 237")
                    .arg(QString::fromLatin1(c.importador)));
        const QStringList linhas{cabecalho(), detalhe({{109, "06"}}), trailer()};
        // The roteiro is cleared before each of the three imports, so a count covers one import
        // and not the boxes of the one before.
        roteiro->limpa();
        EXPECT_FALSE(importa(arquivo("XX150101.RET", linhas)));
        EXPECT_EQ(roteiro->conta(mtAdvertencia, c.nome), 1);
        roteiro->limpa();
        EXPECT_FALSE(importa(arquivo(c.nomeBom, linhas), 0));
        EXPECT_EQ(recusas(c.alerta), 1);
        roteiro->limpa();
        EXPECT_FALSE(importa(arquivo(c.nomeBom, linhas), 3));
        EXPECT_EQ(roteiro->caixas().size(), 0);
    }
}
