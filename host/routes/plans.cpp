// The plan editor's commands `plans/*`: each edit answers the plan as stored, after the quote's
// lines were fed from its measurements; pages and the annotated export answer files.
#include "app/core/arguments.hpp"
#include "app/core/base64.hpp"
#include "app/plans/export.hpp"
#include "app/plans/metre.hpp"
#include "app/plans/ocr.hpp"
#include "app/plans/rendu.hpp"
#include "app/repo/depots.hpp"
#include "app/sessions/operations.hpp"
#include "host/application.hpp"
#include "host/routes/routes.hpp"

namespace merovak::host {

using nlohmann::json;

namespace {

// The plan's PDF, as the renderer takes it.
std::shared_ptr<const std::string> pdfDuPlan(Application& app, const Plan& plan) {
  auto fichier = repo::lireFichierPlan(app.base(), plan.blob_key.empty() ? plan.id : plan.blob_key);
  // A plan with an empty `blob_key` and a key whose file is not found give the same error.
  if (plan.blob_key.empty() || !fichier) throw Erreur("Aucun PDF n'est attaché à ce plan.");
  // Copies the bytes into a shared string, so the renderer can hold the PDF beyond the caller's
  // own reference.
  return std::make_shared<const std::string>(fichier->bytes.begin(), fichier->bytes.end());
}

// Pages are counted from 1 in the commands, but from 0 in `PagePlan::index`.
int pageDemandee(const Arguments& a, const Plan& plan) {
  const auto page = a.requis<std::int64_t>("page");
  // Checked on the 64-bit value before it is narrowed, so a huge number is refused instead of
  // wrapping into a valid page. With 3 pages, 1 to 3 pass, 0 and 4 raise.
  if (page < 1 || page > plan.page_count) throw Erreur("Page " + std::to_string(page) + " absente de ce plan.");
  return static_cast<int>(page);
}

std::vector<plans::Point> lirePoints(const Arguments& a) {
  std::vector<plans::Point> points;
  for (const auto& p : a.requis<std::vector<std::vector<double>>>("points")) {
    // Coordinates past the second are ignored: [3, 4, 9] becomes (3, 4). The number of points is
    // not checked here, so an empty list passes.
    if (p.size() < 2) throw Erreur("Argument « points » invalide : chaque point est [x, y].");
    points.emplace_back(p[0], p[1]);
  }
  return points;
}

// An optional field of a change: absent → unchanged, null → cleared, else the new value.
template <class T>
std::optional<std::optional<T>> changement(const json& args, const char* nom) {
  auto it = args.find(nom);
  if (it == args.end()) return std::nullopt;
  // The inner type must be spelled out: a plain `std::nullopt` would build the empty outer
  // optional, and "clear this field" would turn into "leave it unchanged".
  if (it->is_null()) return std::optional<T>{};
  return std::optional<T>{Arguments(args).requis<T>(nom)};
}

// The document as stored, each calibrated page also carrying its scale text for the banner.
json vue(const Plan& plan) {
  // Serialised pages keep the order of `plan.pages`, so position i below is the same page in both.
  // The scale text is added to the answer only, not to the stored plan.
  json j = plan;
  for (std::size_t i = 0; i < plan.pages.size(); ++i)
    if (const auto s = plans::metresParPixel(plan.pages[i])) j["pages"][i]["scale_text"] = plans::texteEchelle(*s);
  return j;
}

json enJson(const std::vector<plans::Cote>& cotes) {
  // Starts as an array so that no dimensions answer [] and not null.
  json liste = json::array();
  for (const auto& c : cotes) liste.push_back({{"texte", c.texte}, {"valeur", c.valeur}, {"unite", c.unite}});
  return liste;
}

// With the quote open in an editor, its lines follow the plan in the session (every page sees it and
// the user saves it); otherwise in the stored quote.
plans::Alimentation alimentation(Application& app) {
  // The session is tried first, and only its refusal, meaning that no editor has the quote open,
  // leads to the stored quote. Writing both would change the stored quote before the user saves.
  return [&app](const Plan& plan, const std::optional<std::string>& rendue) {
    if (!app.sessions().appliquerSiOuverte(app.base(), plan.projet_id, {sessions::QuantitesPlan{plan, rendue}}))
      plans::alimenterLignes(app.graphe(), plan, rendue);
  };
}

// The lines a measurement may feed: those the editor shows when the quote is open, else the stored ones.
plans::LignesDuDevis lignesDuDevis(Application& app) {
  return [&app](const std::string& projetId) {
    // Moves the lines out of the local optional, which is dropped right after.
    if (auto ouvert = app.sessions().devisOuvert(projetId)) return std::move(ouvert->lignes);
    auto stocke = repo::obtenir<Devis>(app.base(), projetId);
    // An unknown quote gives no lines and no error.
    return stocke ? std::move(stocke->lignes) : std::vector<LigneDevis>{};
  };
}

}  // namespace

void enregistrerRoutesPlans(Application& app) {
  Pont& pont = app.pont();

  pont.enregistrer("plans/ouvrirPourDevis", [&app](const json& args) -> Reponse {
    return vue(plans::ouvrirPourDevis(app.graphe(), Arguments(args).requis<std::string>("projetId")));
  });

  pont.enregistrer("plans/lire", [&app](const json& args) -> Reponse {
    const auto plan = repo::obtenirPlan(app.base(), Arguments(args).requis<std::string>("id"));
    // An unknown id answers null here, so the page can tell a missing plan from a failure.
    return plan ? vue(*plan) : json(nullptr);
  });

  pont.enregistrer(
      "plans/attacherPdf",
      [&app](const json& args) -> Reponse {
        const Arguments a(args);
        const auto id = a.requis<std::string>("id");
        const auto nom = a.requis<std::string>("nomFichier");
        // A page may send only the size of a file it knows too big, rather than upload it to be refused.
        if (const auto taille = a.optionnel<std::int64_t>("taille"); taille && !a.present("fichier"))
          plans::verifierTaille(static_cast<std::size_t>(std::max<std::int64_t>(*taille, 0)));
        // A request that sent only `taille` and passed the size check also lands here, and raises
        // for want of `fichier`: the size alone never attaches anything.
        const auto octets = decoderBase64(a.requis<std::string>("fichier"));
        if (!octets) throw Erreur("Argument « fichier » invalide : le contenu doit être en base64.");
        auto plan = plans::attacher(app.graphe(), id, *octets, nom, alimentation(app));
        app.signalerTables({"drawing_blobs"});
        return vue(plan);
      },
      kTaillePlanMax);

  pont.enregistrer("plans/rendrePage", [&app](const json& args) -> Reponse {
    const Arguments a(args);
    const auto plan = plans::lirePlan(app.graphe(), a.requis<std::string>("id"));
    const int page = pageDemandee(a, plan);
    auto pdf = pdfDuPlan(app, plan);
    double echelle = a.ou<double>("echelle", 2);
    // Thumbnails ask for a width in pixels rather than a scale.
    if (const auto largeur = a.optionnel<double>("largeur")) {
      // Written as a negated condition so that NaN, which fails every comparison, is refused as
      // well.
      if (!(*largeur > 0 && *largeur <= 4096)) throw Erreur("Argument « largeur » invalide.");
      // The page's own width is its width at scale 1: for a page 600 wide, a `largeur` of 150
      // gives 150 / 600 = 0.25. This replaces any `echelle` sent along.
      echelle = *largeur / plans::taillePage(*pdf, page).largeur;
    }
    auto bitmap = plans::rendrePage(pdf, page, echelle);
    return FichierReponse{plans::encoderPng(bitmap.get()), "image/png", "page-" + std::to_string(page) + ".png"};
  });

  pont.enregistrer("plans/calibrer", [&app](const json& args) -> Reponse {
    const Arguments a(args);
    const auto plan = plans::lirePlan(app.graphe(), a.requis<std::string>("id"));
    // The plan is read beforehand so that the page can be checked against its page count; the
    // change itself is made by id.
    return vue(plans::calibrer(app.graphe(), plan.id, pageDemandee(a, plan), a.requis<double>("scale_pixels"),
                                a.requis<double>("scale_real"), a.requis<UniteCalibration>("scale_unit"), alimentation(app)));
  });

  pont.enregistrer("plans/ajouterMesure", [&app](const json& args) -> Reponse {
    const Arguments a(args);
    const auto plan = plans::lirePlan(app.graphe(), a.requis<std::string>("id"));
    plans::NouvelleMesure m;
    m.kind = a.requis<TypeMesure>("kind");
    m.points = lirePoints(a);
    m.height = a.optionnel<double>("height");
    m.label = a.optionnel<std::string>("label");
    m.feeds_ligne_id = a.optionnel<std::string>("feeds_ligne_id");
    m.piloter = a.ou<bool>("piloter", false);
    // Two callbacks go along: one pushes quantities to the quote's lines, the other lists the
    // lines a measurement may name. Both look for an open editor first, so they agree on which
    // quote is meant.
    return vue(plans::ajouterMesure(app.graphe(), plan.id, pageDemandee(a, plan), m, alimentation(app), lignesDuDevis(app)));
  });

  pont.enregistrer("plans/modifierMesure", [&app](const json& args) -> Reponse {
    const Arguments a(args);
    const auto plan = plans::lirePlan(app.graphe(), a.requis<std::string>("id"));
    plans::ChangementMesure c;
    // `changement` takes the raw arguments, because it has to tell an absent key from an explicit
    // null.
    c.label = changement<std::string>(args, "label");
    c.height = changement<double>(args, "height");
    c.feeds_ligne_id = changement<std::string>(args, "feeds_ligne_id");
    c.piloter = a.ou<bool>("piloter", false);
    return vue(plans::modifierMesure(app.graphe(), plan.id, pageDemandee(a, plan), a.requis<std::string>("mesureId"), c,
                                     alimentation(app), lignesDuDevis(app)));
  });

  pont.enregistrer("plans/supprimerMesure", [&app](const json& args) -> Reponse {
    const Arguments a(args);
    const auto plan = plans::lirePlan(app.graphe(), a.requis<std::string>("id"));
    // Removal still needs `alimentation`, as the line the measurement fed has to follow, but names
    // no new line and so takes no list of them.
    return vue(plans::supprimerMesure(app.graphe(), plan.id, pageDemandee(a, plan), a.requis<std::string>("mesureId"),
                                       alimentation(app)));
  });

  pont.enregistrer("plans/lireCotes", [&app](const json& args) -> Reponse {
    const Arguments a(args);
    const auto plan = plans::lirePlan(app.graphe(), a.requis<std::string>("id"));
    const int page = pageDemandee(a, plan);
    // Recognition works on a bitmap rendered at a fixed scale of 2. The dimensions found are only
    // answered; the plan is not changed.
    auto bitmap = plans::rendrePage(pdfDuPlan(app, plan), page, 2);
    return enJson(plans::extraireCotes(plans::reconnaitreTexte(bitmap.get())));
  });

  pont.enregistrer("plans/exporterPageAnnotee", [&app](const json& args) -> Reponse {
    const Arguments a(args);
    const auto plan = plans::lirePlan(app.graphe(), a.requis<std::string>("id"));
    const int page = pageDemandee(a, plan);
    auto bitmap = plans::rendrePage(pdfDuPlan(app, plan), page, 2);
    // `plan.pages` may have no entry for a page within the page count; a blank one then stands in,
    // and the page is exported without annotations.
    PagePlan vide;
    vide.index = page - 1;
    const PagePlan* enregistree = &vide;
    // Matched by `index`, not by position: page 3 looks for index 2. The pointer refers to `plan`
    // or `vide`, which both live until the answer is built.
    for (const auto& p : plan.pages)
      if (p.index == page - 1) enregistree = &p;
    return FichierReponse{plans::exporterPageAnnotee(bitmap.get(), *enregistree), "application/pdf",
                          plans::nomPageAnnotee(plan.file_name, page)};
  });
}

}  // namespace merovak::host
