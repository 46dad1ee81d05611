"""The city scene tool: the static world of each level position and the routes its actors use.

    from city import districts
    d = districts.build(3)      # the docks: d.roots are the scene's root objects

tools/scenes/make_cities.py writes them to content/scenes/cities/cityN.json.
"""
