"""The win/draw/loss fit: the scores it reads from cutechess-cli's move
comments, and the maximum-likelihood fit, which must give back the curves
that made a set of outcomes."""

import unittest

import fit_wdl


class MoveComments(unittest.TestCase):
    def test_scores_in_pawns_become_centipawns_and_mates_or_no_score_nothing(self):
        for comment, expected in (
            ("+0.35/9 0.12s", 35),
            ("-1.07/12 0.4s", -107),
            ("0.00/5 0.007s", 0),
            ("+12.50/3", 1250),
            ("+M5/9 0.1s", None),
            ("-M2/4 0.01s", None),
            ("book", None),
            ("", None),
        ):
            with self.subTest(comment=comment):
                self.assertEqual(fit_wdl.centipawns(comment), expected)


def outcomes_of(a_of, b_of, materials, positions_per_cell=10000):
    """Cells whose counts are what the model's chances give exactly: the
    likelihood is highest at the model itself."""
    cells = {}
    for material in materials:
        x = material / fit_wdl.MATERIAL_SCALE
        for score in range(-600, 601, 20):
            chances = fit_wdl.outcome_chances(a_of(x), b_of(x), score)
            cells[(x, score)] = [positions_per_cell * p for p in chances]
    return cells


class Fit(unittest.TestCase):
    def test_constant_curves_are_found_again(self):
        cells = outcomes_of(lambda x: 150.0, lambda x: 90.0, (20, 50, 78))
        (a, b), _ = fit_wdl.fit(cells, 0)
        self.assertAlmostEqual(a, 150.0, delta=0.1)
        self.assertAlmostEqual(b, 90.0, delta=0.1)

    def test_cubics_in_the_material_are_found_again(self):
        a_coefficients, b_coefficients = (-300.0, 900.0, -800.0, 400.0), (50.0, -100.0, 80.0, 60.0)
        cells = outcomes_of(
            lambda x: fit_wdl.cubic(a_coefficients, x), lambda x: fit_wdl.cubic(b_coefficients, x), range(4, 79, 6)
        )
        parameters, _ = fit_wdl.fit(cells, 3)
        # The curves matter, not the coefficients, which trade off closely.
        for material in range(4, 79, 6):
            x = material / fit_wdl.MATERIAL_SCALE
            with self.subTest(material=material):
                self.assertAlmostEqual(fit_wdl.cubic(parameters[:4], x), fit_wdl.cubic(a_coefficients, x), delta=1)
                self.assertAlmostEqual(fit_wdl.cubic(parameters[4:], x), fit_wdl.cubic(b_coefficients, x), delta=1)

    def test_chances_of_a_score_and_its_negation_mirror(self):
        win, draw, loss = fit_wdl.outcome_chances(120.0, 80.0, 55)
        self.assertAlmostEqual(win + draw + loss, 1.0, places=12)
        for got, expected in zip(fit_wdl.outcome_chances(120.0, 80.0, -55), (loss, draw, win)):
            self.assertAlmostEqual(got, expected, places=12)


if __name__ == "__main__":
    unittest.main()
