"""The level tool's parts: common scene-file helpers (common), the play screen and its panels
(hud), the actors of a level (actors) and the levels themselves (levels). make_levels.py writes
them out."""
